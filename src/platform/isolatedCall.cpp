// fork, a pipe and a deadline; a child that ends with its parent.
#include "platform/isolatedCall.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/terminationSignals.h"

namespace platform {

namespace {
// What the child sends before its bytes: their count and whether the work
// succeeded. A message cut short means the child did not finish.
struct TChildHeader {
  uint64_t size;
  uint8_t succeeded;
};

bool WriteAll(int fd, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t written = write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// The child must end with its parent: the parent's time limit is what stops
// a hung child, and a parent that ends early (its end-of-run guard calls
// _exit) no longer applies it. The death signal comes when the thread that
// forked ends, not the process; RunIsolated keeps that thread waiting until
// the child has ended, so the thread ends first only when the whole process
// does, whichever thread asks for a child.
void EndWithParent(pid_t parent) {
  // The parent's handlers may only note a termination request (the
  // player's count it and leave the ending to its main loop); the child has
  // no such loop, so a SIGTERM, SIGINT or SIGHUP must end it as it ends a
  // program with no handler. One that the player was started with ignored
  // stays ignored here too: a child that it ended would fail the work for a
  // signal meant for someone else. They are blocked from before the fork
  // until then (the caller's handler must never run here), and the
  // caller's mask is not this child's.
  UninstallTerminationHandler();
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // A parent that ended before the prctl sent no signal: this child then
  // belongs to another process already.
  if (getppid() != parent) _exit(1);
}

// A work that ends the process itself (exit(), as a library that gives up
// on broken input does) comes here first, since exit handlers run in the
// reverse order of their registration: the ones before it are the caller's
// (static destructors that remove the run's temporary directory, say), and
// so are the buffered streams that exit() flushes after them, whose bytes
// the caller writes itself. The work failed.
void EndWorkThatExited(int, void* resultPipe) {
  const TChildHeader failed{};
  WriteAll(static_cast<int>(reinterpret_cast<intptr_t>(resultPipe)), &failed, sizeof failed);
  _exit(1);
}

[[noreturn]] void RunChild(pid_t parent, int fd, const std::function<bool(std::vector<uint8_t>&)>& work) {
  // A crash must end this process quietly: the program's crash handler
  // would write a dump for a failure the parent handles.
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) ::signal(signal, SIG_DFL);
  EndWithParent(parent);
  if (on_exit(EndWorkThatExited, reinterpret_cast<void*>(static_cast<intptr_t>(fd))) != 0) _exit(1);
  std::vector<uint8_t> output;
  bool succeeded = false;
  try {
    succeeded = work(output);
  } catch (...) {
    output.clear();
  }
  TChildHeader header{};  // no stray bytes in the padding
  header.size = output.size();
  header.succeeded = succeeded ? 1 : 0;
  const bool sent = WriteAll(fd, &header, sizeof header) && WriteAll(fd, output.data(), output.size());
  _exit(sent ? 0 : 1);
}

std::chrono::milliseconds TimeLeft(std::chrono::steady_clock::time_point deadline) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
}

// Reads until the child closes the pipe or the deadline passes.
bool ReadUntilEnd(int fd, std::chrono::steady_clock::time_point deadline, std::vector<uint8_t>& received) {
  uint8_t chunk[65536];
  for (;;) {
    const auto left = TimeLeft(deadline);
    if (left.count() <= 0) return false;
    pollfd waiting{fd, POLLIN, 0};
    const int ready = poll(&waiting, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return false;  // the time is up
    if (ready < 0) return true;    // a broken pipe ends the reading like its end
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return true;  // the end, or an error that ends it
    received.insert(received.end(), chunk, chunk + n);
  }
}

// Readable once the child has ended; -1 where the kernel has no such
// descriptor. Opened before the child is reaped, so the pid is its own.
int OpenChildEnd(pid_t child) { return static_cast<int>(syscall(SYS_pidfd_open, child, 0)); }

// How often the wait looks at a child without a descriptor of its end.
constexpr int kLookAgainMs = 10;

// Waits for the child's end until the deadline: a child that closed its
// end of the pipe (a library that closes descriptors it does not own) may
// still run, and hang. True with its status (-1 where it cannot be had),
// false once the deadline passed.
bool WaitForChildUntil(pid_t child, int childEnd, std::chrono::steady_clock::time_point deadline, int& status) {
  for (;;) {
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) return true;
    if (ended < 0 && errno != EINTR) {
      status = -1;
      return true;
    }
    const auto left = TimeLeft(deadline);
    if (left.count() <= 0) return false;
    pollfd waiting{childEnd, POLLIN, 0};  // none at -1: the poll only waits
    poll(&waiting, 1, childEnd >= 0 ? static_cast<int>(left.count()) : std::min<int>(left.count(), kLookAgainMs));
  }
}

// A child killed with SIGKILL ends at once.
void ReapKilledChild(pid_t child) {
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
}
}  // namespace

TIsolatedResult RunIsolated(const std::function<bool(std::vector<uint8_t>& output)>& work, int timeoutMs) {
  TIsolatedResult result;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  const pid_t parent = getpid();
  // Until the child has given them their default action, the termination
  // signals wait: the caller's handler in the child would count them
  // against the child's copy of the run, and its end would remove the
  // caller's unfinished files, which the child's copy of their table names.
  const sigset_t termination = TerminationSignalSet();
  sigset_t callersMask;
  pthread_sigmask(SIG_BLOCK, &termination, &callersMask);
  const pid_t child = fork();
  if (child != 0) pthread_sigmask(SIG_SETMASK, &callersMask, nullptr);
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return result;
  }
  if (child == 0) {
    close(fds[0]);
    RunChild(parent, fds[1], work);
  }
  close(fds[1]);
  const int childEnd = OpenChildEnd(child);

  // The deadline holds for the whole wait, the reading and the child's end.
  std::vector<uint8_t> received;
  int status = -1;
  const bool ended = ReadUntilEnd(fds[0], deadline, received) && WaitForChildUntil(child, childEnd, deadline, status);
  close(fds[0]);
  if (childEnd >= 0) close(childEnd);
  if (!ended) {
    kill(child, SIGKILL);
    ReapKilledChild(child);
    result.outcome = TIsolatedOutcome::eTimedOut;
    return result;
  }
  result.outcome = TIsolatedOutcome::eCrashed;
  if (status >= 0 && WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  TChildHeader header{};
  if (received.size() < sizeof header) return result;
  std::memcpy(&header, received.data(), sizeof header);
  if (header.size != received.size() - sizeof header || result.signal != 0) return result;
  received.erase(received.begin(), received.begin() + sizeof header);
  result.output = std::move(received);
  result.outcome = header.succeeded ? TIsolatedOutcome::eDone : TIsolatedOutcome::eFailed;
  return result;
}

}  // namespace platform
