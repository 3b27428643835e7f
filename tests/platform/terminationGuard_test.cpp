// The end-of-run guard: once the user asks to end, or the shutdown begins,
// the process ends after the last steps when the grace period passes or the
// user asks again, with the forced exit status when the last steps did all
// they owe and 128 + the latest signal when not; the third request ends it
// from the signal handler as an end cut short, and takes the temporary of a
// write it cuts with it; a guard stopped in time never ends it. The ending
// cases run in a child process of their own (a death test).
#include "platform/terminationGuard.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/replacingFile.h"
#include "platform/terminationSignals.h"
#include "testsupport/scratch_dir.h"

namespace {

using TReason = platform::TTerminationGuard::TReason;
using namespace std::chrono_literals;

// Far longer than any test runs: a case that ends has not waited for it.
constexpr auto kForever = std::chrono::hours(24);

const char* ReasonName(TReason reason) {
  switch (reason) {
    case TReason::kGraceOver: return "grace over";
    case TReason::kAskedAgain: return "asked again";
    case TReason::kShutdownStuck: return "shutdown stuck";
  }
  return "?";
}

// What the child answers when its guard never ended it.
constexpr int kNeverEnded = 3;

// Last steps that say why they run and answer `complete`.
platform::TTerminationGuard::TLastSteps SayWhy(bool complete) {
  return [complete](TReason reason) {
    std::fprintf(stderr, "last steps: %s\n", ReasonName(reason));
    return complete;
  };
}

// The child's main thread once the guard should end the process: it does
// not come back (for a minute, a hang guard: the child catches SIGTERM, so
// nothing else would end it).
[[noreturn]] void NeverComeBack() {
  std::this_thread::sleep_for(60s);
  std::_Exit(kNeverEnded);
}

void PrepareChild(int forcedStatus) {
  // As a terminal starts a program, not nohup nor a shell's background job.
  for (int number : {SIGTERM, SIGINT, SIGHUP}) signal(number, SIG_DFL);
  platform::InstallTerminationHandler();
  platform::ClearTerminationRequest();
  platform::SetForcedExitStatus(forcedStatus);
}

// What a child run of the guard does besides the signals.
enum class TRun { kSignalsOnly, kShutdownFirst };

// In the child: a guard whose last steps say why, the shutdown's begin and
// the signals, then a main thread that does not come back.
void RunUntilTheGuardEnds(std::chrono::milliseconds grace, const std::vector<int>& signals, TRun run,
                          int forcedStatus, bool complete) {
  PrepareChild(forcedStatus);
  platform::TTerminationGuard guard(grace, SayWhy(complete));
  if (run == TRun::kShutdownFirst) guard.BeginShutdown();
  for (int number : signals) raise(number);
  NeverComeBack();
}

TEST(TerminationGuard, EndsTheProcessAfterTheGraceOrASecondRequest) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct TCase {
    const char* what;
    std::chrono::milliseconds grace;
    std::vector<int> signals;
    TRun run;
    int forcedStatus;
    bool complete;  // the last steps did all they owe
    int status;
    const char* said;
  };
  const std::vector<TCase> cases = {
      {"the grace passes", 0ms, {SIGTERM}, TRun::kSignalsOnly, 0, true, 0, "last steps: grace over"},
      {"a second SIGTERM", kForever, {SIGTERM, SIGTERM}, TRun::kSignalsOnly, 0, true, 0, "last steps: asked again"},
      {"SIGINT after SIGTERM", kForever, {SIGTERM, SIGINT}, TRun::kSignalsOnly, 0, true, 0, "last steps: asked again"},
      {"SIGHUP after SIGTERM", kForever, {SIGTERM, SIGHUP}, TRun::kSignalsOnly, 0, true, 0, "last steps: asked again"},
      {"the grace passes, the last steps could not do all", 0ms, {SIGTERM}, TRun::kSignalsOnly, 0, false,
       128 + SIGTERM, "last steps: grace over"},
      {"the latest signal counts", kForever, {SIGTERM, SIGHUP}, TRun::kSignalsOnly, 0, false, 128 + SIGHUP,
       "last steps: asked again"},
      {"a failed start-up's status", 0ms, {SIGTERM}, TRun::kSignalsOnly, 255, false, 255, "last steps: grace over"},
      {"a shutdown that does not end, without a request", 0ms, {}, TRun::kShutdownFirst, 0, true, 0,
       "last steps: shutdown stuck"},
      {"the same, the last steps could not do all: no signal to tell", 0ms, {}, TRun::kShutdownFirst, 0, false,
       EXIT_FAILURE, "last steps: shutdown stuck"},
      {"a request while the shutdown runs", kForever, {SIGTERM}, TRun::kShutdownFirst, 0, true, 0,
       "last steps: asked again"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EXIT(RunUntilTheGuardEnds(c.grace, c.signals, c.run, c.forcedStatus, c.complete),
                ::testing::ExitedWithCode(c.status), c.said);
  }
}

// A clock that moves only when the test moves it. Each wait of the guard on
// it is an event the test sees, with its deadline: the guard has taken all
// that came before and set the grace it waits for.
class TManualGuardClock : public platform::TGuardClock {
 public:
  explicit TManualGuardClock(TTime start) : now_(start) {}
  TTime Now() override { return now_.load(); }
  void WaitForNews(std::optional<TTime> deadline) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      waitingUntil_ = deadline;
    }
    waits_.notify_all();
    // A move of the clock wakes the waiter, also one that comes before it
    // waits.
    if (!deadline || now_.load() < *deadline) platform::WaitForTerminationNews(std::nullopt);
  }
  void MoveTo(TTime time) {
    now_ = time;
    platform::WakeTerminationWaiter();
  }
  // Whether the guard came to wait for that deadline (within a minute, a
  // hang guard).
  bool AwaitWaitUntil(TTime deadline) {
    std::unique_lock<std::mutex> lock(mutex_);
    return waits_.wait_for(lock, 60s, [&] { return waitingUntil_ == deadline; });
  }

 private:
  std::atomic<TTime> now_;
  std::mutex mutex_;
  std::condition_variable waits_;
  std::optional<TTime> waitingUntil_;
};

// After a request the main loop comes back and the shutdown begins: it gets
// a grace of its own from its begin, and when that passes the shutdown is
// what is stuck, although the request's grace passed long before.
TEST(TerminationGuard, TheShutdownAfterARequestHasAGraceOfItsOwn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        PrepareChild(0);
        const TManualGuardClock::TTime start{};
        auto owned = std::make_unique<TManualGuardClock>(start);
        TManualGuardClock& clock = *owned;
        platform::TTerminationGuard guard(10s, SayWhy(true), std::move(owned));
        raise(SIGTERM);
        if (!clock.AwaitWaitUntil(start + 10s)) std::_Exit(kNeverEnded);
        clock.MoveTo(start + 5s);
        guard.BeginShutdown();
        if (!clock.AwaitWaitUntil(start + 15s)) {
          std::fprintf(stderr, "the shutdown got no grace of its own\n");
          std::_Exit(kNeverEnded);
        }
        clock.MoveTo(start + 15s);
        NeverComeBack();
      },
      ::testing::ExitedWithCode(0), "last steps: shutdown stuck");
}

std::string Text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The third request ends the process from the handler, whatever the guard
// does: here its last steps begin to replace a file and then block for
// good, so only the handler can end the child. The end is cut short: 128 +
// the third signal (a failed start-up keeps its own status), the old file
// stays and the temporary goes.
TEST(TerminationGuard, TheThirdRequestEndsTheProcessFromTheSignalHandler) {
  // The child writes where the test looks: a fork without a new program.
  GTEST_FLAG_SET(death_test_style, "fast");
  struct TCase {
    int third;
    int forcedStatus;
    int status;
  };
  const std::vector<TCase> cases = {
      {SIGINT, 0, 128 + SIGINT},
      {SIGTERM, 0, 128 + SIGTERM},
      {SIGHUP, 0, 128 + SIGHUP},
      {SIGINT, 255, 255},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.third);
    const TScratchDir scratch;
    const std::filesystem::path target = scratch / "config.ini";
    std::ofstream(target) << "old";
    EXPECT_EXIT(
        {
          PrepareChild(c.forcedStatus);
          std::promise<void> writing;
          platform::TTerminationGuard guard(kForever, [&](TReason) {
            platform::TReplacingFile replacing;
            int error = 0;
            platform::TReplaceStep step{};
            std::FILE* stream = replacing.Create(target.string(), 0600, error, step);
            if (stream == nullptr || std::fputs("new", stream) < 0 || std::fflush(stream) != 0) std::_Exit(kNeverEnded);
            writing.set_value();
            for (;;) pause();
            return true;
          });
          raise(SIGTERM);
          raise(SIGTERM);
          writing.get_future().wait();
          raise(c.third);
          NeverComeBack();
        },
        ::testing::ExitedWithCode(c.status), "");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path()))
      left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"config.ini"});
    EXPECT_EQ(Text(target), "old");
  }
}

// A guard with no grace at all, stopped before the request and the
// shutdown: the process goes on to end with its own status. A guard that
// still watched would end it at once with status 0 and its line; the child
// gives it a second to do so.
TEST(TerminationGuard, AGuardStoppedInTimeNeverEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  constexpr int kOwnStatus = 9;
  EXPECT_EXIT(
      {
        platform::InstallTerminationHandler();
        platform::ClearTerminationRequest();
        platform::TTerminationGuard guard(0ms, SayWhy(true));
        guard.Stop();
        raise(SIGTERM);
        guard.BeginShutdown();
        std::this_thread::sleep_for(1s);
        std::fprintf(stderr, "ended on its own\n");
        std::_Exit(kOwnStatus);
      },
      ::testing::ExitedWithCode(kOwnStatus), "ended on its own");
}

}  // namespace
