// A flag set from the signal handler (nothing else is safe to do there),
// or from a window close seen in the event queue.
#include "platform/terminationSignals.h"

#include <SDL.h>
#include <signal.h>

namespace platform {

namespace {

volatile sig_atomic_t theRequest = 0;

void OnTerminationSignal(int) { theRequest = 1; }

}  // namespace

bool InstallTerminationHandler() {
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  // Restarting keeps blocking calls of other libraries from failing with EINTR.
  action.sa_flags = SA_RESTART;
  return sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGINT, &action, nullptr) == 0;
}

bool IsTerminationRequested() { return theRequest != 0; }

void ClearTerminationRequest() { theRequest = 0; }

void NoteWindowCloseRequest() {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
  SDL_PumpEvents();
  if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) theRequest = 1;
}

}  // namespace platform
