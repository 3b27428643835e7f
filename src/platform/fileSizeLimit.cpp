// The signal is caught by a handler that does nothing rather than ignored:
// a write past the limit fails with EFBIG either way, but a caught signal
// takes its default action again in every program the process starts
// (exec resets handlers), where an ignored one would stay ignored there,
// whoever starts it (the desktop's opener, a script's os.execute or
// io.popen).
#include "platform/fileSizeLimit.h"

#include <signal.h>

namespace platform {

namespace {

void LetTheWriteFail(int) {}

}  // namespace

void FailWritesPastTheFileSizeLimit() {
  struct sigaction action {};
  action.sa_handler = LetTheWriteFail;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGXFSZ, &action, nullptr);
}

}  // namespace platform
