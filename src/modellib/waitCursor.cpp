// Switching between SDL's wait and default (arrow) pointers.
#include "modellib/waitCursor.h"

#include <SDL.h>

TWaitCursor::TWaitCursor() {
  // Without a video subsystem (tools, fuzzing) there is no pointer to change.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  wait_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
  if (wait_) SDL_SetCursor(wait_);
}

TWaitCursor::~TWaitCursor() {
  if (!wait_) return;
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    SDL_SetCursor(SDL_GetDefaultCursor());
    SDL_FreeCursor(wait_);
  }
}
