// The guard's thread: wait for a request, then for the grace period, a
// second request or Stop, whichever comes first.
#include "platform/terminationGuard.h"

#include <unistd.h>

#include <algorithm>

#include "platform/terminationSignals.h"

namespace platform {

namespace {

// Longer graces count as this one: the deadline must stay within the
// clock's range.
constexpr std::chrono::milliseconds kLongestGrace = std::chrono::hours(24 * 365 * 10);

}  // namespace

TTerminationGuard::TTerminationGuard(std::chrono::milliseconds grace, TLastSteps lastSteps)
    : grace_(std::clamp(grace, std::chrono::milliseconds(0), kLongestGrace)),
      lastSteps_(std::move(lastSteps)),
      thread_([this] { Watch(); }) {}

TTerminationGuard::~TTerminationGuard() { Stop(); }

void TTerminationGuard::Stop() {
  int watching = kWatching;
  state_.compare_exchange_strong(watching, kStopped);
  WakeTerminationWaiter();
  // A guard that is ending never returns from Watch: the join then lasts
  // until the process ends, which keeps the main thread from tearing down
  // what the last steps read.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void TTerminationGuard::Watch() {
  while (!IsStopped() && TerminationRequestCount() == 0) WaitForTerminationNews(std::nullopt);
  const auto deadline = std::chrono::steady_clock::now() + grace_;
  while (!IsStopped() && TerminationRequestCount() < 2 && std::chrono::steady_clock::now() < deadline)
    WaitForTerminationNews(deadline);
  int watching = kWatching;
  if (!state_.compare_exchange_strong(watching, kEnding)) return;
  lastSteps_(TerminationRequestCount() < 2 ? TReason::kGraceOver : TReason::kAskedAgain);
  _exit(0);
}

}  // namespace platform
