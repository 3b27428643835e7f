// TStopwatch on the one clock.
#include "baselib/stopwatch.h"

#include "baselib/clock.h"

namespace {
int64_t TicksPerMs(const TClock& clock) {
  const int64_t ticks = clock.CounterFrequency() / 1000;
  return ticks > 0 ? ticks : 1;  // a clock coarser than 1 ms would divide by zero
}
}  // namespace

TStopwatch::TStopwatch() { Restart(); }

int64_t TStopwatch::NowMs() const { return GetClock().ReadCounter() / ticksPerMs_; }

int32_t TStopwatch::Elapsed() const {
  const auto now = static_cast<uint32_t>(NowMs());
  const auto start = static_cast<uint32_t>(startMs_);
  return static_cast<int32_t>(now - start);
}

int64_t TStopwatch::Restart() {
  // A restart takes the clock in use now, so a long-lived stopwatch (the
  // menu pause ones) follows a clock that was installed after it was made.
  const TClock& clock = GetClock();
  ticksPerMs_ = TicksPerMs(clock);
  startMs_ = clock.ReadCounter() / ticksPerMs_;
  return startMs_;
}

int64_t TStopwatch::Shift(int32_t ms) {
  startMs_ += ms;
  return ms;
}
