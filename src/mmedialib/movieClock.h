// The clocks of a playing movie: each answers the movie time (seconds) it
// stands at now, from the time last set and how long ago that was; paused,
// it stands still. The audio output sets the audio clock from what OpenAL
// is playing; the display sets the video clock from each picture shown.
#pragma once

#include <mutex>

// Seconds on a monotonic clock; the one time base of the movie threads.
double MovieTimeNow();

// Clock differences beyond this many seconds are not corrected: they come
// from broken timestamps, not from late pictures.
inline constexpr double kMovieNoSyncThreshold = 10.0;

class TMovieClock {
 public:
  // NaN while unset.
  double Get() const;
  // The clock shows pts at time now (MovieTimeNow()).
  void Set(double pts, double now);
  void Set(double pts) { Set(pts, MovieTimeNow()); }
  // Stops or restarts the clock at the value it shows.
  void SetPaused(bool paused);
  bool IsSet() const;

 private:
  mutable std::mutex mutex_;
  double pts_;
  double drift_;  // pts - time of the last set
  bool set_ = false;
  bool paused_ = false;
};
