// TStopwatch: the millisecond timer behind every game timing. A plain value
// of two 64-bit members, copied freely; it runs from its construction and
// can be shifted so that a pause does not count.
#pragma once

#include <cstdint>

class TStopwatch {
 public:
  TStopwatch();

  // Milliseconds since the start, from the low 32 bits of both times, so the
  // answer stays right across a wrap of those bits.
  int32_t Elapsed() const;
  // Starts again now, on the clock in use now; answers the new start time.
  int64_t Restart();
  // Moves the start by ms (a pause's length; negative lets time pass);
  // answers the amount.
  int64_t Shift(int32_t ms);

 private:
  int64_t NowMs() const;

  int64_t startMs_;
  int64_t ticksPerMs_;
};
