// The game's sounds around a movie.
#include "mmedialib/movieKind.h"

#include "mmedialib/soundInterface.h"

// Kinds 0 and 1 pause, kind 3 stops, and kind 2 or any other number leaves the sounds playing.
void QuietSoundsForMovie(TSoundInterface* sound, int kind) {
  if (!sound) return;
  if (kind == kMoviePausesSounds || kind == kMoviePausesAndResumesSounds) sound->PauseAll();
  else if (kind == kMovieStopsSounds) sound->StopAll();
}

// Only kind 1 resumes; after kind 0 the sounds stay paused.
void RestoreSoundsAfterMovie(TSoundInterface* sound, int kind) {
  if (sound && kind == kMoviePausesAndResumesSounds) sound->ResumeAll();
}
