// Test helper: the processor time this process has used, in seconds. A test
// that guards against work growing faster than it should (a quadratic pass
// over many objects, a decoder that spins) bounds this, not the wall clock:
// other work on a busy machine stretches the wall clock, not the time spent
// by the test itself.
#pragma once

#include <ctime>

inline double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}
