// Work in a child process: its bytes come back, a failure keeps its bytes,
// and a crash, an early exit or a hang become outcomes of their own while
// the calling process goes on.
#include "platform/isolatedCall.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <string>

using platform::RunIsolated;
using platform::TIsolatedOutcome;

namespace {
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }
}  // namespace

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
  const auto start = std::chrono::steady_clock::now();
  const auto result = RunIsolated(
      [](std::vector<uint8_t>&) {
        for (;;) pause();
        return true;
      },
      200);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(result.outcome, TIsolatedOutcome::eTimedOut);
  EXPECT_LT(took, std::chrono::seconds(5));
}
