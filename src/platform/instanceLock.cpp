// flock(2) on a file opened with O_NOFOLLOW.
#include "platform/instanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/userdirs.h"

namespace platform {

namespace {

// A directory (not a link) owned by this user with no rights for others.
bool IsPrivateDirectory(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
         (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

}  // namespace

TInstanceLock::~TInstanceLock() {
  if (fd_ >= 0) close(fd_);
}

TInstanceLock::TResult TInstanceLock::Acquire(const std::string& path) {
  if (fd_ >= 0) return TResult::kAcquired;
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    error_ = std::strerror(errno);
    return TResult::kFailed;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) return TResult::kHeldElsewhere;
    error_ = std::strerror(error);
    return TResult::kFailed;
  }
  fd_ = fd;
  return TResult::kAcquired;
}

std::string GetUserRuntimeDirectory() {
  const std::string runtime = GetEnvironmentText("XDG_RUNTIME_DIR");
  if (!runtime.empty() && runtime.front() == '/' && IsPrivateDirectory(runtime)) return runtime;

  std::string base = GetEnvironmentText("TMPDIR");
  if (base.empty() || base.front() != '/' || !IsExistingDirectory(base)) base = "/tmp";
  if (base.back() != '/') base += '/';
  const std::string own = base + "ksplayer-" + std::to_string(geteuid());
  if (mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) return {};
  // Someone else may have made it first: only a private one of ours will do.
  return IsPrivateDirectory(own) ? own : std::string();
}

}  // namespace platform
