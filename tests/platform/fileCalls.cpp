// The platform tests' fsync, linkat, write, flock and getrandom (testsupport/file_calls.h),
// and the calls of testsupport/failing_calls.h.
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "testsupport/failing_calls_definitions.h"
#include "testsupport/file_calls.h"

// While TFileCalls::noRandomNumbers is set, getrandom fails with ENOSYS and fills nothing;
// otherwise it goes to the kernel by system call number, so the C library's getrandom, which this
// definition replaces, is never reached.
extern "C" ssize_t getrandom(void* buffer, size_t size, unsigned flags) noexcept {
  if (!TFileCalls::noRandomNumbers) return static_cast<ssize_t>(::syscall(SYS_getrandom, buffer, size, flags));
  errno = ENOSYS;
  return -1;
}

extern "C" int fsync(int fd) {
  // A directory and a regular file each have their own hook, and fstat runs only when that hook is
  // set; a failed fstat, or any other kind of descriptor, gets the kernel's fsync.
  struct stat status {};
  if (TFileCalls::directorySync && ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode))
    return TFileCalls::directorySync();
  if (TFileCalls::fileSync && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) return TFileCalls::fileSync(fd);
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int linkat(int fromDirectory, const char* from, int toDirectory, const char* to, int flags) noexcept {
  // Each hook returns an errno: nonzero refuses the call with -1 and that errno set, while zero or
  // no hook passes the call to the kernel by number.
  if (const int refusal = TFileCalls::beforeLink ? TFileCalls::beforeLink(to, flags) : 0) {
    errno = refusal;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_linkat, fromDirectory, from, toDirectory, to, flags));
}

extern "C" ssize_t write(int fd, const void* buffer, size_t size) {
  if (const int refusal = TFileCalls::beforeWrite ? TFileCalls::beforeWrite(fd, size) : 0) {
    errno = refusal;
    return -1;
  }
  return static_cast<ssize_t>(::syscall(SYS_write, fd, buffer, size));
}

extern "C" int flock(int fd, int operation) noexcept {
  if (const int refusal = TFileCalls::beforeFlock ? TFileCalls::beforeFlock(fd, operation) : 0) {
    errno = refusal;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_flock, fd, operation));
}
