// open answers the lowest free number: /dev/null is opened until it lands
// above 2, which fills the closed ones of 0-2 in turn and never touches an
// open one.
#include "platform/standardDescriptors.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform {

bool OpenNullOnClosedStandardDescriptors() {
  for (;;) {
    // Read and write: each of the three may be used either way.
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0) return false;
    if (null > 2) {
      ::close(null);
      return true;
    }
  }
}

}  // namespace platform
