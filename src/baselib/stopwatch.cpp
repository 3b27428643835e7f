// TStopwatch on the one clock.
#include "baselib/stopwatch.h"

#include "baselib/clock.h"

TStopwatch::TStopwatch() {
  const TClock& clock = GetClock();
  const int64_t counter = clock.ReadCounter();
  ticksPerMs_ = clock.CounterFrequency() / 1000;
  if (ticksPerMs_ <= 0) ticksPerMs_ = 1;  // a clock coarser than 1 ms would divide by zero
  startMs_ = counter / ticksPerMs_;
}

int64_t TStopwatch::NowMs() const { return GetClock().ReadCounter() / ticksPerMs_; }

int32_t TStopwatch::Elapsed() const {
  const auto now = static_cast<uint32_t>(NowMs());
  const auto start = static_cast<uint32_t>(startMs_);
  return static_cast<int32_t>(now - start);
}

int64_t TStopwatch::Restart() {
  startMs_ = NowMs();
  return startMs_;
}

int64_t TStopwatch::Shift(int32_t ms) {
  startMs_ += ms;
  return ms;
}
