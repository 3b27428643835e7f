// Makes sure that the user's request to end always ends the run. The main
// loop ends the run when it sees the request, but it only sees it when it
// gets control back: a script stuck in C code (a backtracking pattern, a
// long sleep) or one that removed its stop hook never gives it back. Once a
// request is made, a thread of the guard gives the main thread a grace
// period; when that passes, or at a second request, it runs the caller's
// last steps (on its own thread, while the main thread may be anywhere) and
// ends the process with exit status 0 at once: static destructors running
// beside a stuck main thread would not be safe.
//
// One guard at a time; Stop (or the destructor) before the orderly shutdown
// takes down what the last steps read. Requires InstallTerminationHandler.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace platform {

class TTerminationGuard {
 public:
  enum class TReason { kGraceOver, kAskedAgain };
  using TLastSteps = std::function<void(TReason reason)>;

  TTerminationGuard(std::chrono::milliseconds grace, TLastSteps lastSteps);
  ~TTerminationGuard();
  TTerminationGuard(const TTerminationGuard&) = delete;
  TTerminationGuard& operator=(const TTerminationGuard&) = delete;

  // From here on the guard never ends the process. When it has already
  // begun to, this waits for the process to end.
  void Stop();

 private:
  enum TState : int { kWatching, kStopped, kEnding };
  void Watch();
  bool IsStopped() const { return state_.load() == kStopped; }

  std::chrono::milliseconds grace_;
  TLastSteps lastSteps_;
  std::atomic<int> state_{kWatching};
  std::thread thread_;
};

}  // namespace platform
