// The end-of-run guard: once the user asks to end, the process ends with
// status 0 after the last steps when the grace period passes or the user
// asks again; a guard stopped in time never ends it. The ending cases run
// in a child process of their own (a death test).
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

const char* ReasonName(TReason reason) { return reason == TReason::kGraceOver ? "grace over" : "asked again"; }

// What the child answers when its guard never ended it.
constexpr int kNeverEnded = 3;

// In the child: a guard whose last steps say why, the signals, then a
// main thread that does not come back (for a minute, a hang guard: the
// child catches SIGTERM, so nothing else would end it).
void RunUntilTheGuardEnds(std::chrono::milliseconds grace, const std::vector<int>& signals) {
  platform::InstallTerminationHandler();
  platform::ClearTerminationRequest();
  platform::TTerminationGuard guard(grace, [](TReason reason) {
    std::fprintf(stderr, "last steps: %s\n", ReasonName(reason));
  });
  for (int number : signals) raise(number);
  std::this_thread::sleep_for(60s);
  std::_Exit(kNeverEnded);
}

TEST(TerminationGuard, EndsTheProcessAfterTheGraceOrASecondRequest) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct TCase {
    const char* what;
    std::chrono::milliseconds grace;
    std::vector<int> signals;
    const char* said;
  };
  const std::vector<TCase> cases = {
      {"the grace passes", 0ms, {SIGTERM}, "last steps: grace over"},
      {"a second SIGTERM", kForever, {SIGTERM, SIGTERM}, "last steps: asked again"},
      {"SIGINT after SIGTERM", kForever, {SIGTERM, SIGINT}, "last steps: asked again"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EXIT(RunUntilTheGuardEnds(c.grace, c.signals), ::testing::ExitedWithCode(0), c.said);
  }
}

TEST(TerminationGuard, AGuardStoppedInTimeNeverEndsTheProcess) {
  ASSERT_TRUE(platform::InstallTerminationHandler());
  for (bool asked : {false, true}) {
    SCOPED_TRACE(asked ? "after a request" : "without a request");
    platform::ClearTerminationRequest();
    std::atomic<bool> ran{false};
    platform::TTerminationGuard guard(kForever, [&](TReason) { ran = true; });
    if (asked) raise(SIGTERM);
    guard.Stop();
    EXPECT_FALSE(ran);
  }
  platform::ClearTerminationRequest();
  signal(SIGTERM, SIG_DFL);
  signal(SIGINT, SIG_DFL);
}

}  // namespace
