// The level of a movie's sound: its source plays at the lower of the movie
// and the global volume, as a gain of at most 1 (a higher gain would only
// clip).
#pragma once

class TSignalSlot;

// min(movie, global) / 100, kept within 0..1.
float MovieGainOf(int movieVolume, int globalVolume);
// The gain from the sound engine's answers to signals 4102 (movie volume)
// and 4103 (global volume); a volume that is not answered counts as 100.
float AskMovieGain(TSignalSlot* sound);
// The gain of the movie's source for a heard level: the listener already
// carries the global volume, so the source makes up only the rest (at most
// 1); nothing is heard through a silent listener.
float MovieSourceGain(float heardGain, float listenerGain);
