#include "platform/fileSizeLimit.h"

#include <signal.h>

namespace platform {

void FailWritesPastTheFileSizeLimit() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace platform
