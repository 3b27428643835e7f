// Test helper, preloaded into a program under test: the program's first
// sync of a regular file (a replacing write's temporary, written whole)
// tells the test through the descriptor that KS_HOLD_AT_SYNC_FD names and
// never returns, so that the test can signal the program at that moment.
// Without the variable every sync goes on to the kernel.
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" int fsync(int fd) {
  const char* tell = ::getenv("KS_HOLD_AT_SYNC_FD");
  struct stat status {};
  if (tell != nullptr && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    (void)!::write(::atoi(tell), "s", 1);
    for (;;) ::pause();
  }
  return static_cast<int>(::syscall(SYS_fsync, fd));
}
