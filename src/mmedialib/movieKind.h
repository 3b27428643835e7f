// What happens to the game's sounds while a cut-scene movie plays, by the
// movie kind the game gives: paused (and left paused), paused and resumed
// after the movie, left alone, or stopped. The intro movie uses kind 3.
#pragma once

class TSoundInterface;

enum TMovieKind : int {
  kMoviePausesSounds = 0,
  kMoviePausesAndResumesSounds = 1,
  kMovieKeepsSounds = 2,
  kMovieStopsSounds = 3,
};

// Before the movie starts; nothing without a sound engine.
void QuietSoundsForMovie(TSoundInterface* sound, int kind);
// After the movie has ended.
void RestoreSoundsAfterMovie(TSoundInterface* sound, int kind);
