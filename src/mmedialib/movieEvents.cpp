// Registered SDL events of the movie player.
#include "mmedialib/movieEvents.h"

namespace {

// Registered once for the process; SDL hands out each number only once.
Uint32 RefreshType() {
  static const Uint32 type = SDL_RegisterEvents(1);
  return type;
}

}  // namespace

bool PushMovieRefresh(const void* pipeline, int movie) {
  const Uint32 type = RefreshType();
  if (type == static_cast<Uint32>(-1)) return false;
  SDL_Event event{};
  event.type = type;
  event.user.code = movie;
  event.user.data1 = const_cast<void*>(pipeline);
  return SDL_PushEvent(&event) == 1;
}

bool IsAnyMovieRefresh(const SDL_Event& event) {
  const Uint32 type = RefreshType();
  return type != static_cast<Uint32>(-1) && event.type == type;
}

bool IsMovieRefresh(const SDL_Event& event, const void* pipeline, int movie) {
  return IsAnyMovieRefresh(event) && event.user.data1 == pipeline && event.user.code == movie;
}

void FlushMovieEvents() {
  const Uint32 type = RefreshType();
  if (type != static_cast<Uint32>(-1)) SDL_FlushEvent(type);
}
