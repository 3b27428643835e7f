// The end-of-run guard: once the user asks to end, or the shutdown begins,
// the process ends with the forced exit status after the last steps when the
// grace period passes or the user asks again; the third request ends it from
// the signal handler; a guard stopped in time never ends it. The ending
// cases run in a child process of their own (a death test).
#include "platform/terminationGuard.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/terminationSignals.h"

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

// What a child run of the guard does besides the signals.
enum class TRun { kSignalsOnly, kShutdownFirst, kSignalsThenShutdown };

// In the child: a guard whose last steps say why, the signals and the
// shutdown's begin, then a main thread that does not come back (for a
// minute, a hang guard: the child catches SIGTERM, so nothing else would
// end it).
void RunUntilTheGuardEnds(std::chrono::milliseconds grace, const std::vector<int>& signals, TRun run,
                          int forcedStatus) {
  platform::InstallTerminationHandler();
  platform::ClearTerminationRequest();
  platform::SetForcedExitStatus(forcedStatus);
  platform::TTerminationGuard guard(grace, [](TReason reason) {
    std::fprintf(stderr, "last steps: %s\n", ReasonName(reason));
  });
  if (run == TRun::kShutdownFirst) guard.BeginShutdown();
  for (int number : signals) raise(number);
  if (run == TRun::kSignalsThenShutdown) guard.BeginShutdown();
  std::this_thread::sleep_for(60s);
  std::_Exit(kNeverEnded);
}

TEST(TerminationGuard, EndsTheProcessAfterTheGraceOrASecondRequest) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct TCase {
    const char* what;
    std::chrono::milliseconds grace;
    std::vector<int> signals;
    TRun run;
    int status;
    const char* said;
  };
  const std::vector<TCase> cases = {
      {"the grace passes", 0ms, {SIGTERM}, TRun::kSignalsOnly, 0, "last steps: grace over"},
      {"a second SIGTERM", kForever, {SIGTERM, SIGTERM}, TRun::kSignalsOnly, 0, "last steps: asked again"},
      {"SIGINT after SIGTERM", kForever, {SIGTERM, SIGINT}, TRun::kSignalsOnly, 0, "last steps: asked again"},
      {"a failed start-up's status", 0ms, {SIGTERM}, TRun::kSignalsOnly, 255, "last steps: grace over"},
      {"a shutdown that does not end, without a request", 0ms, {}, TRun::kShutdownFirst, 0,
       "last steps: shutdown stuck"},
      {"a shutdown after the request, with a grace of its own", 0ms, {SIGTERM}, TRun::kSignalsThenShutdown, 0,
       "last steps: (grace over|shutdown stuck)"},
      {"a request while the shutdown runs", kForever, {SIGTERM}, TRun::kShutdownFirst, 0, "last steps: asked again"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EXIT(RunUntilTheGuardEnds(c.grace, c.signals, c.run, c.status), ::testing::ExitedWithCode(c.status),
                c.said);
  }
}

// The third request ends the process from the handler, whatever the guard
// does: here its last steps never end.
TEST(TerminationGuard, TheThirdRequestEndsTheProcessFromTheSignalHandler) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        platform::InstallTerminationHandler();
        platform::ClearTerminationRequest();
        platform::SetForcedExitStatus(7);
        std::atomic<bool> stuck{false};
        platform::TTerminationGuard guard(kForever, [&](TReason) {
          stuck = true;
          std::this_thread::sleep_for(60s);
        });
        raise(SIGTERM);
        raise(SIGTERM);
        while (!stuck) std::this_thread::sleep_for(1ms);
        raise(SIGINT);
        std::this_thread::sleep_for(60s);
        std::_Exit(kNeverEnded);
      },
      ::testing::ExitedWithCode(7), "");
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
        platform::TTerminationGuard guard(0ms, [](TReason reason) {
          std::fprintf(stderr, "last steps: %s\n", ReasonName(reason));
        });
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
