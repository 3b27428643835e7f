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
#include <thread>

namespace platform {

class TTerminationGuard {
 public:
  enum class TReason {
    kGraceOver,      // the main loop did not come back after a request
    kAskedAgain,     // a further request came while the guard waited
    kShutdownStuck,  // the shutdown did not end within its grace
  };
  // Answers whether they did all they owe the user (wrote config.ini).
  using TLastSteps = std::function<bool(TReason reason)>;
  using TClock = std::function<std::chrono::steady_clock::time_point()>;

  // `now` reads the time against which the graces run: steady_clock's,
  // unless a test drives a clock of its own. The guard's waits still end on
  // steady_clock's time, so a test that moves its clock ahead wakes the
  // guard (WakeTerminationWaiter).
  TTerminationGuard(std::chrono::milliseconds grace, TLastSteps lastSteps,
                    TClock now = [] { return std::chrono::steady_clock::now(); });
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
  TClock now_;
  std::atomic<int> state_{kWatching};
  std::atomic<int> requestsBeforeShutdown_{0};
  std::atomic<bool> shutdownBegun_{false};
  std::thread thread_;
};

}  // namespace platform
