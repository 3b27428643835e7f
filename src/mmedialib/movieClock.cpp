// Movie clocks.
#include "mmedialib/movieClock.h"

#include <chrono>
#include <cmath>

double MovieTimeNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double TMovieClock::Get() const {
  std::lock_guard lock(mutex_);
  if (!set_) return NAN;
  // Running, the clock is now plus drift. Set to 5.0 at 100.0, drift is -95.0, so at 100.5 it
  // answers 5.5.
  return paused_ ? pts_ : drift_ + MovieTimeNow();
}

void TMovieClock::Set(double pts, double now) {
  std::lock_guard lock(mutex_);
  // An unknown timestamp leaves the last setting standing.
  if (std::isnan(pts)) return;
  pts_ = pts;
  drift_ = pts - now;
  set_ = true;
}

void TMovieClock::SetPaused(bool paused) {
  std::lock_guard lock(mutex_);
  if (paused == paused_) return;
  const double now = MovieTimeNow();
  if (set_) {
    // Unset clocks just record the flag.
    if (paused) pts_ = drift_ + now;  // freeze where it stands
    else drift_ = pts_ - now;          // go on from there
  }
  paused_ = paused;
}

bool TMovieClock::IsSet() const {
  std::lock_guard lock(mutex_);
  return set_;
}
