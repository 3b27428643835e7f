// The request is a count of signals and a window-close flag; the news is a
// semaphore, which sem_post may raise from a signal handler.
#include "platform/terminationSignals.h"

#include <SDL.h>
#include <semaphore.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "platform/unfinishedFiles.h"

namespace platform {

namespace {

// Lock-free atomics are what a signal handler may touch besides
// sig_atomic_t, and unlike it they may be read from another thread.
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> theSignals{0};
std::atomic<int> theWindowClose{0};
std::atomic<int> theForcedExitStatus{0};
std::atomic<void (*)()> theRequestCallback{nullptr};
static_assert(std::atomic<void (*)()>::is_always_lock_free);
// The signal of the latest request; 0 while none came.
std::atomic<int> theLastSignal{0};

constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The request that ends the process from the handler.
constexpr int kRequestsThatEndAtOnce = 3;

sem_t theNews;
std::once_flag theNewsMade;

void MakeNews() {
  std::call_once(theNewsMade, [] { sem_init(&theNews, 0, 0); });
}

void OnTerminationSignal(int number) {
  const int savedErrno = errno;
  theLastSignal.store(number);
  const int requests = theSignals.fetch_add(1, std::memory_order_relaxed) + 1 + theWindowClose.load();
  if (requests >= kRequestsThatEndAtOnce) EndProcessAtOnce(TProcessEnd::kCutShort);
  if (auto callback = theRequestCallback.load()) callback();
  sem_post(&theNews);
  errno = savedErrno;
}

// Whether the signal's action is to be ignored. The handler is never
// installed over such a signal, so it is one that the process was started
// with ignored, and it is left so (see the header).
bool IsIgnored(int number) {
  struct sigaction current {};
  return sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

bool InstallTerminationHandler() {
  // Before the handler can run: it posts without asking.
  MakeNews();
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  // Restarting keeps blocking calls of other libraries from failing with EINTR.
  action.sa_flags = SA_RESTART;
  bool installed = true;
  sigset_t handled;
  sigemptyset(&handled);
  for (int number : kTerminationSignals) {
    if (IsIgnored(number)) continue;
    installed = sigaction(number, &action, nullptr) == 0 && installed;
    sigaddset(&handled, number);
  }
  return pthread_sigmask(SIG_UNBLOCK, &handled, nullptr) == 0 && installed;
}

void UninstallTerminationHandler() {
  for (int number : kTerminationSignals)
    if (!IsIgnored(number)) signal(number, SIG_DFL);
}

sigset_t TerminationSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int number : kTerminationSignals) sigaddset(&set, number);
  return set;
}

void SetForcedExitStatus(int status) { theForcedExitStatus = status; }

void EndProcessAtOnce(TProcessEnd end) {
  // A request on this thread would cut the removal short; on another thread
  // it waits for it. pthread_sigmask is async-signal-safe.
  const sigset_t requests = TerminationSignalSet();
  pthread_sigmask(SIG_BLOCK, &requests, nullptr);
  const int forced = theForcedExitStatus.load();
  const int number = theLastSignal.load();
  RemoveUnfinishedFiles();
  if (end == TProcessEnd::kComplete || forced != 0) _exit(forced);
  _exit(number != 0 ? 128 + number : EXIT_FAILURE);
}

void SetTerminationRequestCallback(void (*callback)()) { theRequestCallback = callback; }

bool IsTerminationRequested() { return TerminationRequestCount() != 0; }

int TerminationRequestCount() {
  return theSignals.load(std::memory_order_relaxed) + theWindowClose.load(std::memory_order_relaxed);
}

void ClearTerminationRequest() {
  theSignals = 0;
  theWindowClose = 0;
  theLastSignal = 0;
}

void NoteWindowCloseRequest() {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
  SDL_PumpEvents();
  if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) <= 0) return;
  if (theWindowClose.exchange(1) == 0) WakeTerminationWaiter();
}

void WaitForTerminationNews(std::optional<std::chrono::steady_clock::time_point> deadline) {
  MakeNews();
  if (!deadline) {
    sem_wait(&theNews);
    return;
  }
  // steady_clock is CLOCK_MONOTONIC: a change of the system time neither
  // shortens nor stretches the wait.
  const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline->time_since_epoch()).count();
  if (since <= 0) return;
  timespec until{};
  until.tv_sec = static_cast<time_t>(since / 1000000000);
  until.tv_nsec = static_cast<long>(since % 1000000000);
  sem_clockwait(&theNews, CLOCK_MONOTONIC, &until);
}

void WakeTerminationWaiter() {
  MakeNews();
  sem_post(&theNews);
}

}  // namespace platform
