// The guard's thread: wait for a request or the shutdown, then for the
// grace period, a further request or Stop, whichever comes first.
#include "platform/terminationGuard.h"

#include <algorithm>

#include "platform/terminationSignals.h"

namespace platform {

namespace {

// Longer graces count as this one: the deadline must stay within the
// clock's range.
constexpr std::chrono::milliseconds kLongestGrace = std::chrono::hours(24 * 365 * 10);

class TSteadyGuardClock : public TGuardClock {
 public:
  TTime Now() override { return std::chrono::steady_clock::now(); }
  void WaitForNews(std::optional<TTime> deadline) override { WaitForTerminationNews(deadline); }
};

}  // namespace

TTerminationGuard::TTerminationGuard(std::chrono::milliseconds grace, TLastSteps lastSteps,
                                     std::unique_ptr<TGuardClock> clock)
    : grace_(std::clamp(grace, std::chrono::milliseconds(0), kLongestGrace)),
      lastSteps_(std::move(lastSteps)),
      clock_(clock ? std::move(clock) : std::make_unique<TSteadyGuardClock>()),
      thread_([this] { Watch(); }) {}

TTerminationGuard::~TTerminationGuard() { Stop(); }

void TTerminationGuard::BeginShutdown() {
  // The requests made so far are answered by this shutdown; the thread may
  // see the flag only after later ones.
  requestsBeforeShutdown_ = TerminationRequestCount();
  shutdownBegun_ = true;
  WakeTerminationWaiter();
}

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
  std::optional<std::chrono::steady_clock::time_point> deadline;
  bool inShutdown = false;
  // The requests the grace under way was given for; one more ends at once.
  int answered = 0;
  std::optional<TReason> reason;
  while (!IsStopped() && !reason) {
    // The time first: a request made before it is among those counted.
    const auto now = clock_->Now();
    const int requests = TerminationRequestCount();
    if (!inShutdown && shutdownBegun_.load()) {
      // The main loop came back: the shutdown gets a grace of its own.
      inShutdown = true;
      deadline = now + grace_;
      answered = requestsBeforeShutdown_.load();
    } else if (!deadline && requests > 0) {
      deadline = now + grace_;
      answered = 1;
    }
    if (deadline && requests > answered)
      reason = TReason::kAskedAgain;
    else if (deadline && now >= *deadline)
      reason = inShutdown ? TReason::kShutdownStuck : TReason::kGraceOver;
    else
      clock_->WaitForNews(deadline);
  }
  int watching = kWatching;
  if (!reason || !state_.compare_exchange_strong(watching, kEnding)) return;
  EndProcessAtOnce(lastSteps_(*reason) ? TProcessEnd::kComplete : TProcessEnd::kCutShort);
}

}  // namespace platform
