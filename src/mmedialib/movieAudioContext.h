// The OpenAL device and context the movie's sound plays through. It must be
// the one the sound engine plays through, so that both share one output:
// this is the one place where the movie player reaches for it.
#pragma once

// Makes sure an OpenAL context is current, opening the default device and a
// context on first use (kept until process exit); false (logged) when there
// is no sound output. Safe from any thread.
bool OpenMovieAudioContext();
// Closes what OpenMovieAudioContext opened; tests use it to finish a
// wave-file recording. No source or buffer may be left.
void CloseMovieAudioContext();
