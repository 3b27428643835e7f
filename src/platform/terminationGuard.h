// Makes sure that the user's request to end always ends the run. The main
// loop ends the run when it sees the request, but it only sees it when it
// gets control back: a script stuck in C code (a backtracking pattern, a
// long sleep) or one that removed its stop hook never gives it back, and the
// orderly shutdown after the loop runs game code too (script finalizers).
// Once a request is made, a thread of the guard gives the main thread a
// grace period; when the shutdown begins, it gets a grace period of its own.
// When the grace passes, or at a further request, the guard runs the
// caller's last steps (on its own thread, while the main thread may be
// anywhere: they must wait on nothing it may hold) and ends the process at
// once (EndProcessAtOnce in terminationSignals.h): with the forced exit
// status when the last steps did all they owe, as an end cut short when
// not. Static destructors running beside a stuck main thread would not be
// safe.
//
// The guard covers the run up to the process's end: Stop it last. One guard
// at a time. Requires InstallTerminationHandler.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace platform {

// The time against which the guard's graces run, and its waits on that same
// time: a wait never outlasts a deadline of this clock that has passed, and
// never ends at one of another clock.
class TGuardClock {
 public:
  using TTime = std::chrono::steady_clock::time_point;
  virtual ~TGuardClock() = default;
  virtual TTime Now() = 0;
  // Returns when there may be news (WaitForTerminationNews in
  // terminationSignals.h) or once Now() reached `deadline` (none: no limit),
  // or earlier: the caller looks again.
  virtual void WaitForNews(std::optional<TTime> deadline) = 0;
};

class TTerminationGuard {
 public:
  enum class TReason {
    kGraceOver,      // the main loop did not come back after a request
    kAskedAgain,     // a further request came while the guard waited
    kShutdownStuck,  // the shutdown did not end within its grace
  };
  // Answers whether they did all they owe the user (wrote config.ini).
  using TLastSteps = std::function<bool(TReason reason)>;

  // The graces run on steady_clock's time, unless a test gives a clock of
  // its own.
  TTerminationGuard(std::chrono::milliseconds grace, TLastSteps lastSteps,
                    std::unique_ptr<TGuardClock> clock = nullptr);
  ~TTerminationGuard();
  TTerminationGuard(const TTerminationGuard&) = delete;
  TTerminationGuard& operator=(const TTerminationGuard&) = delete;

  // The orderly shutdown begins: it has the grace period from now on,
  // whether or not the user asked to end (a run ended from the game or by
  // the window's close is ending too), and a request made while it runs
  // ends the process at once.
  void BeginShutdown();
  // From here on the guard never ends the process. When it has already
  // begun to, this waits for the process to end.
  void Stop();

 private:
  enum TState : int { kWatching, kStopped, kEnding };
  void Watch();
  bool IsStopped() const { return state_.load() == kStopped; }

  std::chrono::milliseconds grace_;
  TLastSteps lastSteps_;
  std::unique_ptr<TGuardClock> clock_;
  std::atomic<int> state_{kWatching};
  std::atomic<int> requestsBeforeShutdown_{0};
  std::atomic<bool> shutdownBegun_{false};
  std::thread thread_;
};

}  // namespace platform
