// The one clock behind every TStopwatch: a monotonic counter with its
// frequency. Tests install a clock of their own to fix time.
#pragma once

#include <cstdint>

class TClock {
 public:
  virtual ~TClock() = default;
  virtual int64_t ReadCounter() const = 0;
  // Counter ticks per second.
  virtual int64_t CounterFrequency() const = 0;
  // A frame was shown by a loop of its own, outside the main loop's passes
  // (a blocking scene transition). Time that moves by frames (a scripted
  // session's manual clock) moves on by one frame, or such a loop would wait
  // for an end that never comes; real time needs nothing.
  virtual void OnFrameShown() const {}
};

// The clock in use; the monotonic system clock unless one was installed.
const TClock& GetClock();
// Installs a clock that outlives its use (null restores the system clock);
// answers the one installed before, null for the system clock.
const TClock* SetClock(const TClock* clock);
