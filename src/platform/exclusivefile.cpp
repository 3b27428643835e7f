// Exclusive creation and truncation on POSIX descriptors.
#include "platform/exclusivefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

std::FILE* CreateExclusiveFile(const std::filesystem::path& directory, const std::string& stem,
                               const std::string& extension, unsigned mode, std::filesystem::path& created) {
  // Tries the bare stem first, then stem-1 up to stem-9999. With "save" and ".dat", attempt 1
  // tries "save-1.dat". After 10000 taken names it answers null.
  for (int attempt = 0; attempt < 10000; ++attempt) {
    std::string name = attempt == 0 ? stem : stem + "-" + std::to_string(attempt);
    auto candidate = directory / (name + extension);
    int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) {
      // Only a taken name moves on to the next candidate; any other open error ends the search,
      // with errno set by open.
      if (errno == EEXIST) continue;
      return nullptr;
    }
    std::FILE* stream = ::fdopen(fd, "w+b");
    if (!stream) {
      ::close(fd);
      ::unlink(candidate.c_str());
      return nullptr;
    }
    created = candidate;
    return stream;
  }
  return nullptr;
}

bool TruncateFile(std::FILE* stream, int64_t length) {
  // Flushes first, so bytes still buffered are not written after the cut and past the new end.
  return stream && std::fflush(stream) == 0 && ::ftruncate(::fileno(stream), static_cast<off_t>(length)) == 0;
}

}  // namespace platform
