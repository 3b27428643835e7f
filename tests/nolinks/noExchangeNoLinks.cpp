// Test helper, preloaded into a program under test: its files behave as on
// a file system that can neither exchange two names (a rename with
// RENAME_EXCHANGE answers EINVAL) nor make hard links (link and linkat
// answer EPERM), as exFAT sticks and many FUSE mounts answer. Every other
// rename goes on to the kernel.
#include <errno.h>
#include <linux/fs.h>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" int link(const char*, const char*) {
  errno = EPERM;
  return -1;
}

extern "C" int linkat(int, const char*, int, const char*, int) {
  errno = EPERM;
  return -1;
}

extern "C" int renameat2(int fromDirectory, const char* from, int toDirectory, const char* to, unsigned flags) {
  if ((flags & RENAME_EXCHANGE) != 0) {
    errno = EINVAL;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_renameat2, fromDirectory, from, toDirectory, to, flags));
}
