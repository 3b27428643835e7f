// Test helper, preloaded into a program under test: the program's first
// sync of a regular file (a replacing write's temporary, written whole)
// tells the test through the descriptor that KS_HOLD_AT_SYNC_FD names and
// never returns, so that the test can signal the program at that moment.
// With KS_HOLD_AT=rename it is the program's first rename instead (the
// temporary about to take its target's name) that tells, and goes on to the
// kernel once a request to end (SIGTERM, SIGHUP, SIGINT) is pending or has
// been handled: a rename that the request comes in the middle of.
// Without the variable every sync and rename goes on to the kernel.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace {

// Whether the call `moment` ("sync", "rename") is where the program is held.
bool HoldsAt(const char* moment) {
  const char* at = ::getenv("KS_HOLD_AT");
  return ::getenv("KS_HOLD_AT_SYNC_FD") != nullptr && ::strcmp(at != nullptr ? at : "sync", moment) == 0;
}

void Tell() { (void)!::write(::atoi(::getenv("KS_HOLD_AT_SYNC_FD")), "s", 1); }

[[noreturn]] void Hold() {
  Tell();
  for (;;) ::pause();
}

// A handler that returns (or ends the program) takes the request; one the
// program holds stays pending.
void HoldUntilARequestComes() {
  Tell();
  const timespec step{0, 1000000};
  for (;;) {
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&pending, SIGTERM) || sigismember(&pending, SIGHUP) || sigismember(&pending, SIGINT)) return;
    nanosleep(&step, nullptr);
  }
}

}  // namespace

extern "C" int fsync(int fd) {
  struct stat status {};
  if (HoldsAt("sync") && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) Hold();
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

// Only the first rename holds: a later one (a backup's) goes on, and tells
// nobody, who may have stopped listening.
static bool HoldsAtThisRename() {
  static bool held = false;
  if (held || !HoldsAt("rename")) return false;
  held = true;
  return true;
}

extern "C" int renameat(int fromDirectory, const char* from, int toDirectory, const char* to) {
  if (HoldsAtThisRename()) HoldUntilARequestComes();
  return static_cast<int>(::syscall(SYS_renameat2, fromDirectory, from, toDirectory, to, 0));
}

extern "C" int renameat2(int fromDirectory, const char* from, int toDirectory, const char* to, unsigned flags) {
  if (HoldsAtThisRename()) HoldUntilARequestComes();
  return static_cast<int>(::syscall(SYS_renameat2, fromDirectory, from, toDirectory, to, flags));
}
