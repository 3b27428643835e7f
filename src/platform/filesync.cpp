// fsync on the stream's descriptor, close and rename(2) within one directory.
#include "platform/filesync.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

bool SyncFileToDisk(std::FILE* stream) {
  if (stream == nullptr) return false;
  if (std::fflush(stream) != 0) return false;
  return fsync(fileno(stream)) == 0;
}

namespace platform {

int ReplaceWithStreamFile(std::FILE* stream, const std::filesystem::path& temporary,
                          const std::filesystem::path& target, TReplaceStep& failed) {
  if (stream == nullptr) {
    failed = TReplaceStep::kWrite;
    return EBADF;
  }
  int error = 0;
  failed = TReplaceStep::kWrite;
  errno = 0;
  if (std::ferror(stream))
    error = EIO;
  else if (!SyncFileToDisk(stream))
    error = errno ? errno : EIO;
  errno = 0;
  if (std::fclose(stream) != 0 && error == 0) {
    failed = TReplaceStep::kClose;
    error = errno ? errno : EIO;
  }
  if (error == 0 && std::rename(temporary.c_str(), target.c_str()) != 0) {
    failed = TReplaceStep::kRename;
    error = errno ? errno : EIO;
  }
  if (error != 0) ::unlink(temporary.c_str());
  return error;
}

void DiscardStreamFile(std::FILE* stream, const std::filesystem::path& temporary) {
  if (stream != nullptr) std::fclose(stream);
  if (!temporary.empty()) ::unlink(temporary.c_str());
}

}  // namespace platform
