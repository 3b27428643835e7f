// The menu pause stopwatches, made on first use so that they read the clock
// in use then (tests install a fixed one before).
#include "ksplayer/menuPause.h"

#include "baselib/stopwatch.h"

TStopwatch& MenuPauseStopwatch() {
  static TStopwatch stopwatch;
  return stopwatch;
}

TStopwatch& TextPauseStopwatch() {
  static TStopwatch stopwatch;
  return stopwatch;
}
