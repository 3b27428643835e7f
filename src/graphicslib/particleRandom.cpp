// A linear congruential generator taking bits 10 to 25 of its state.
#include "graphicslib/particleRandom.h"

#include "baselib/clock.h"

namespace {
uint32_t seed = 0;
}  // namespace

int NextRandom() {
  // Unsigned arithmetic wraps modulo 2^32, and the mask keeps 16 bits.
  seed = seed * 214013u + 2531011u;
  return static_cast<int>((seed >> 10) & 0xFFFFu);
}

// Widened to 64 bits so n times 65535 cannot overflow; n = 10, r = 32768 gives 5.
int RandomInt(int n) { return static_cast<int>((static_cast<int64_t>(n) * NextRandom()) >> 16); }

float RandomFloat(float range) { return static_cast<float>(NextRandom()) * range / 65536.0f; }

void SeedRandom() {
  const TClock& clock = GetClock();
  int64_t ticksPerMs = clock.CounterFrequency() / 1000;
  // This guard prevents a division by zero when the counter runs below 1000 ticks per second.
  if (ticksPerMs <= 0) ticksPerMs = 1;
  seed = static_cast<uint32_t>(clock.ReadCounter() / ticksPerMs);
}

void SeedRandom(uint32_t value) { seed = value; }
