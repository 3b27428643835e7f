// Work in a child process: its bytes come back, a failure keeps its bytes,
// and a crash, an early exit or a hang become outcomes of their own while
// the calling process goes on; the child never outlives the process that
// started it, and a SIGTERM, SIGINT or SIGHUP ends it whatever that
// process's handlers do, unless that process ignores it.
#include "platform/isolatedCall.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>

#include "baselib/standardpaths.h"
#include "platform/replacingFile.h"
#include "platform/terminationSignals.h"
#include "platform/unfinishedFiles.h"
#include "testsupport/scratch_dir.h"

using platform::RunIsolated;
using platform::TIsolatedOutcome;

namespace {
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Only ends a test that fails: a child that is left running.
constexpr int kHangGuardMs = 120000;
// Longer than any test waits: the parent's deadline never ends the child.
constexpr int kNoDeadlineMs = 3600000;

// The player's way with termination signals in a process of its own: a
// handler that only notes them, and them blocked on the thread that starts
// the child. An end-of-run thread calls _exit when a byte comes through
// exitCommand. The child's work sends its pid through childPid and hangs;
// the process ends with the signal that ended the child as its status.
[[noreturn]] void RunPlayerStandIn(int childPid, int exitCommand) {
  struct sigaction noteOnly {};
  noteOnly.sa_handler = [](int) {};
  sigemptyset(&noteOnly.sa_mask);
  noteOnly.sa_flags = SA_RESTART;
  sigset_t termination;
  sigemptyset(&termination);
  for (int number : {SIGTERM, SIGINT, SIGHUP}) {
    sigaction(number, &noteOnly, nullptr);
    sigaddset(&termination, number);
  }
  pthread_sigmask(SIG_BLOCK, &termination, nullptr);
  std::thread([exitCommand] {
    char command = 0;
    if (read(exitCommand, &command, 1) == 1) _exit(0);
  }).detach();
  const auto result = RunIsolated(
      [childPid](std::vector<uint8_t>&) {
        const pid_t self = getpid();
        if (write(childPid, &self, sizeof self) != sizeof self) return false;
        for (;;) pause();
        return true;
      },
      kNoDeadlineMs);
  _exit(result.outcome == TIsolatedOutcome::eCrashed ? result.signal : 0);
}

// While set, a child of a fork asks three times for the end before fork
// returns there, as a burst of SIGTERMs to the process group would: before
// the child can do anything about the caller's handlers.
bool theChildAsksForTheEndAtOnce = false;
void AskForTheEndInTheChild() {
  if (!theChildAsksForTheEndAtOnce) return;
  for (int request = 0; request < 3; ++request) raise(SIGTERM);
}

// While `watched`, the caller's clock and its waits are the test's: a look
// at the monotonic clock sees `timePassed` added, and a poll that finds
// nothing ready lets its whole timeout pass at once instead of waiting.
// The first poll waits until the child says, through `childClosedAll`,
// that it closed every other descriptor it had. A blocking wait for a
// child that still runs and that the caller has not killed is counted as
// one without a deadline, and the child is killed so that the test ends.
struct TWatchedWaits {
  bool watched = false;
  std::chrono::nanoseconds timePassed{0};
  int childClosedAll = -1;
  pid_t killedChild = 0;
  int waitsWithoutDeadline = 0;
};
TWatchedWaits theWaits;
}  // namespace

// The C library offers no other place to drive the caller's clock and see
// its waits; each call goes on to the kernel.
extern "C" int clock_gettime(clockid_t clock, timespec* time) noexcept {
  const int result = static_cast<int>(syscall(SYS_clock_gettime, clock, time));
  if (result != 0 || clock != CLOCK_MONOTONIC || !theWaits.watched) return result;
  const auto now = std::chrono::seconds(time->tv_sec) + std::chrono::nanoseconds(time->tv_nsec) + theWaits.timePassed;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now);
  time->tv_sec = seconds.count();
  time->tv_nsec = (now - seconds).count();
  return 0;
}

extern "C" int poll(pollfd* descriptors, nfds_t count, int timeoutMs) {
  if (!theWaits.watched) return static_cast<int>(syscall(SYS_poll, descriptors, count, timeoutMs));
  if (theWaits.childClosedAll >= 0) {
    char byte = 0;
    if (read(theWaits.childClosedAll, &byte, 1) != 1) ADD_FAILURE() << "the child never said it closed them";
    close(theWaits.childClosedAll);
    theWaits.childClosedAll = -1;
  }
  const int ready = static_cast<int>(syscall(SYS_poll, descriptors, count, 0));
  if (ready == 0 && timeoutMs > 0) theWaits.timePassed += std::chrono::milliseconds(timeoutMs);
  return ready;
}

extern "C" int kill(pid_t process, int signal) noexcept {
  if (theWaits.watched && signal == SIGKILL) theWaits.killedChild = process;
  return static_cast<int>(syscall(SYS_kill, process, signal));
}

extern "C" pid_t waitpid(pid_t process, int* status, int options) {
  if (theWaits.watched && process > 0 && process != theWaits.killedChild && (options & WNOHANG) == 0) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(process), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0) {
      ++theWaits.waitsWithoutDeadline;
      syscall(SYS_kill, process, SIGKILL);
    }
  }
  return static_cast<pid_t>(syscall(SYS_wait4, process, status, options, nullptr));
}

TEST(IsolatedCall, OutcomesOfTheChild) {
  struct Row {
    const char* what;
    std::function<bool(std::vector<uint8_t>&)> work;
    TIsolatedOutcome outcome;
    std::vector<uint8_t> output;
    int signal;
  };
  const std::vector<uint8_t> large(300000, 7);  // more than a pipe holds at once
  const std::vector<Row> rows = {
      {"done", [](std::vector<uint8_t>& out) { return out = Bytes("scene"), true; }, TIsolatedOutcome::eDone,
       Bytes("scene"), 0},
      {"large result",
       [&](std::vector<uint8_t>& out) {
         out = large;
         return true;
       },
       TIsolatedOutcome::eDone, large, 0},
      {"failed with a reason", [](std::vector<uint8_t>& out) { return out = Bytes("no reader"), false; },
       TIsolatedOutcome::eFailed, Bytes("no reader"), 0},
      {"an exception", [](std::vector<uint8_t>&) -> bool { throw 1; }, TIsolatedOutcome::eFailed, {}, 0},
      {"a crash",
       [](std::vector<uint8_t>&) {
         raise(SIGSEGV);
         return true;
       },
       TIsolatedOutcome::eCrashed, {}, SIGSEGV},
      {"an exit without a result",
       [](std::vector<uint8_t>&) {
         _exit(0);
         return true;
       },
       TIsolatedOutcome::eCrashed, {}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const auto result = RunIsolated(row.work, 20000);
    EXPECT_EQ(result.outcome, row.outcome);
    EXPECT_EQ(result.output, row.output);
    EXPECT_EQ(result.signal, row.signal);
  }
}

TEST(IsolatedCall, HangingChildIsStoppedAtTheDeadline) {
  const auto result = RunIsolated(
      [](std::vector<uint8_t>&) {
        for (;;) pause();
        return true;
      },
      200);
  EXPECT_EQ(result.outcome, TIsolatedOutcome::eTimedOut);
}

// A child that closes its end of the result pipe (a library that closes
// descriptors it does not own) and then hangs looks finished to the
// reading. The wait for its end keeps the deadline all the same: past it
// the child is killed and reaped.
TEST(IsolatedCall, TheCallerNeverWaitsForAChildPastTheDeadline) {
  int closedAll[2];
  ASSERT_EQ(pipe(closedAll), 0);
  const int tell = closedAll[1];
  theWaits = {};
  theWaits.childClosedAll = closedAll[0];
  theWaits.watched = true;
  const auto result = RunIsolated(
      [tell](std::vector<uint8_t>&) {
        for (int fd = 3; fd < 1024; ++fd)
          if (fd != tell) close(fd);
        if (write(tell, "c", 1) != 1) _exit(1);
        close(tell);
        for (;;) pause();
        return true;
      },
      kHangGuardMs);  // passes on the test's clock only
  theWaits.watched = false;
  close(closedAll[1]);
  if (theWaits.childClosedAll >= 0) close(theWaits.childClosedAll);
  EXPECT_EQ(theWaits.waitsWithoutDeadline, 0) << "the caller waited for a running child with no deadline";
  EXPECT_EQ(result.outcome, TIsolatedOutcome::eTimedOut);
  ASSERT_NE(theWaits.killedChild, 0) << "the child was not killed";
  EXPECT_EQ(waitpid(theWaits.killedChild, nullptr, WNOHANG), -1) << "the child was not reaped";
}

TEST(IsolatedCall, TheChildEndsWithItsParentAndOnItsOwnTermination) {
  enum class TEnd { eParentKilled, eParentExitsFromAnotherThread, eChildTerminated };
  struct Row {
    const char* what;
    TEnd end;
    int signal;  // the one the child gets
  };
  const Row rows[] = {
      {"the parent is killed", TEnd::eParentKilled, 0},
      {"the parent's end-of-run thread calls _exit", TEnd::eParentExitsFromAnotherThread, 0},
      {"the child gets a SIGTERM", TEnd::eChildTerminated, SIGTERM},
      {"the child gets a SIGINT", TEnd::eChildTerminated, SIGINT},
      {"the child gets a SIGHUP", TEnd::eChildTerminated, SIGHUP},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    int childPid[2], exitCommand[2];
    ASSERT_EQ(pipe(childPid), 0);
    ASSERT_EQ(pipe(exitCommand), 0);
    const pid_t parent = fork();
    ASSERT_GE(parent, 0);
    if (parent == 0) {
      close(childPid[0]);
      close(exitCommand[1]);
      RunPlayerStandIn(childPid[1], exitCommand[0]);
    }
    close(childPid[1]);
    close(exitCommand[0]);
    pid_t child = 0;
    const bool started = read(childPid[0], &child, sizeof child) == sizeof child;
    // Opened while the parent lives: the pid cannot belong to another
    // process yet, and the descriptor turns readable when the child ends.
    // (Called by number: the C library's declaration is not usable from C++.)
    const int childEnd = started ? static_cast<int>(syscall(SYS_pidfd_open, child, 0)) : -1;
    if (childEnd >= 0) {
      switch (row.end) {
        case TEnd::eParentKilled: kill(parent, SIGKILL); break;
        case TEnd::eParentExitsFromAnotherThread: EXPECT_EQ(write(exitCommand[1], "x", 1), 1); break;
        case TEnd::eChildTerminated: kill(child, row.signal); break;
      }
      pollfd waiting{childEnd, POLLIN, 0};
      const bool ended = poll(&waiting, 1, kHangGuardMs) == 1;
      EXPECT_TRUE(ended) << "the child " << child << " still runs";
      if (!ended) kill(child, SIGKILL);  // still running: the pid is still its own
      close(childEnd);
    } else {
      ADD_FAILURE() << "no child to watch";
      kill(parent, SIGKILL);
    }
    int status = 0;
    EXPECT_EQ(waitpid(parent, &status, 0), parent);
    if (row.end == TEnd::eChildTerminated) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == row.signal) << "the parent saw the signal end its child";
    }
    close(childPid[0]);
    close(exitCommand[1]);
  }
}

// A termination signal that the calling process ignores (it was started so:
// nohup, a shell's background job) is ignored by the child too: a Ctrl-C
// meant for the foreground does not fail the work.
TEST(IsolatedCall, ASignalTheCallerIgnoresLeavesTheChildAlone) {
  for (int number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(number);
    struct sigaction before {}, ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ASSERT_EQ(sigaction(number, &ignore, &before), 0);
    const auto result = RunIsolated(
        [number](std::vector<uint8_t>& out) {
          raise(number);
          out = Bytes("went on");
          return true;
        },
        kHangGuardMs);
    sigaction(number, &before, nullptr);
    EXPECT_EQ(result.outcome, TIsolatedOutcome::eDone);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.output, Bytes("went on"));
  }
}

// The child has a copy of the caller's handlers and of the files it notes as
// unfinished; a termination signal in the child, however early, ends the
// child as it ends a program with no handler, and never runs the caller's
// end, which would remove the caller's temporaries.
TEST(IsolatedCall, TheChildNeverRunsTheCallersEnd) {
  // As a terminal starts a program: the handler takes SIGTERM whatever
  // started the tests.
  signal(SIGTERM, SIG_DFL);
  ASSERT_TRUE(platform::InstallTerminationHandler());
  const TScratchDir scratch;
  const std::filesystem::path temporary = scratch / "temporary";
  const int directory = open(scratch.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(directory, 0);
  platform::TUnfinishedFile unfinished;
  unfinished.Reserve(directory, temporary.filename().string());
  std::ofstream(temporary) << "being written";
  unfinished.Created();
  static std::once_flag registered;
  std::call_once(registered, [] { pthread_atfork(nullptr, nullptr, AskForTheEndInTheChild); });
  theChildAsksForTheEndAtOnce = true;
  const auto result = RunIsolated(
      [](std::vector<uint8_t>& out) {
        out = Bytes("done");
        return true;
      },
      kHangGuardMs);
  theChildAsksForTheEndAtOnce = false;
  unfinished.Forget();
  close(directory);
  platform::UninstallTerminationHandler();
  platform::ClearTerminationRequest();
  EXPECT_TRUE(std::filesystem::exists(temporary)) << "the child removed the caller's temporary";
  EXPECT_EQ(result.outcome, TIsolatedOutcome::eCrashed);
  EXPECT_EQ(result.signal, SIGTERM);
}

// The child has a copy of the caller's exit handlers (static destructors
// among them) and of its buffered streams, which are the caller's to run
// and to write: the child ends without them however the work ends. A work
// that ends the process itself (a library that gives up on broken input so)
// has failed. Here the caller has bytes of a replacing write buffered, and
// the run's private temporary directory, which a static object removes at
// exit, is in use.
TEST(IsolatedCall, HoweverTheWorkEndsTheCallersFilesAreLeftAlone) {
  struct Row {
    const char* what;
    std::function<bool(std::vector<uint8_t>&)> work;
    TIsolatedOutcome outcome;
  };
  const std::vector<Row> rows = {
      {"exit() giving up", [](std::vector<uint8_t>&) -> bool { std::exit(1); }, TIsolatedOutcome::eFailed},
      {"exit() with success", [](std::vector<uint8_t>&) -> bool { std::exit(0); }, TIsolatedOutcome::eFailed},
      {"a return", [](std::vector<uint8_t>& out) { return out = Bytes("scene"), true; }, TIsolatedOutcome::eDone},
      {"an exception", [](std::vector<uint8_t>&) -> bool { throw 1; }, TIsolatedOutcome::eFailed},
      {"a crash",
       [](std::vector<uint8_t>&) {
         raise(SIGSEGV);
         return true;
       },
       TIsolatedOutcome::eCrashed},
  };
  const std::filesystem::path runTemporaries = TStandardPaths().GetTempDir();
  ASSERT_FALSE(runTemporaries.empty());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const TScratchDir scratch;
    const std::filesystem::path target = scratch / "save";
    std::ofstream(target) << "old";
    std::ofstream(runTemporaries / "movie.tmp") << "being played";
    ASSERT_TRUE(std::filesystem::exists(runTemporaries / "movie.tmp")) << "an earlier row's child removed them";
    platform::TReplacingFile replacement;
    int error = 0;
    platform::TReplaceStep step = platform::TReplaceStep::kWrite;
    std::FILE* stream = replacement.Create(target.string(), 0644, error, step);
    ASSERT_NE(stream, nullptr) << std::strerror(error);
    std::fputs("new", stream);  // buffered, not yet written

    EXPECT_EQ(RunIsolated(row.work, kHangGuardMs).outcome, row.outcome);
    ASSERT_EQ(replacement.Commit(stream, step), 0);
    std::ifstream written(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "new") << "the child wrote the caller's bytes";
    EXPECT_TRUE(std::filesystem::exists(runTemporaries / "movie.tmp")) << "the child removed the run's temporaries";
  }
}
