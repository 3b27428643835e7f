// The window-system events through which the movie pipeline's refresh
// thread wakes the main thread. The event type is registered with SDL (no
// fixed number that another part could use too) and every event names the
// pipeline and the movie it belongs to, so an event left over from a movie
// that has stopped is recognised and ignored; stopping also flushes them.
#pragma once

#include <SDL.h>

// Pushes a refresh for the pipeline of movie number `movie`; false when SDL
// has no room for it (or no event type could be registered).
bool PushMovieRefresh(const void* pipeline, int movie);
// Whether the event is a refresh of that pipeline and movie.
bool IsMovieRefresh(const SDL_Event& event, const void* pipeline, int movie);
// Whether the event is a refresh at all, of any movie.
bool IsAnyMovieRefresh(const SDL_Event& event);
// Drops every refresh still queued.
void FlushMovieEvents();
