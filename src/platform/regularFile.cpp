// O_NONBLOCK keeps open() from waiting for a FIFO's writer; fstat on the open
// descriptor then decides, so nothing can be swapped in between a check and
// the open.
#include "platform/regularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

std::FILE* OpenRegularFileForReading(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat status {};
  const int statError = ::fstat(fd, &status) != 0 ? errno : 0;
  if (statError != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    errno = statError != 0 ? statError : EINVAL;
    return nullptr;
  }
  // Reads of a regular file never block anyway; the flag goes so that the
  // stream behaves like any other.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return nullptr;
  }
  std::FILE* stream = ::fdopen(fd, "rb");
  if (!stream) {
    const int error = errno;
    ::close(fd);
    errno = error;
  }
  return stream;
}

}  // namespace platform
