// A linear congruential generator with the classic 15-bit output.
#include "baselib/random.h"

#include "baselib/clock.h"

void TRandom::Seed(uint32_t seed) {
  std::lock_guard lock(mutex_);
  state_ = seed;
}

int TRandom::Next() {
  std::lock_guard lock(mutex_);
  state_ = state_ * 214013u + 2531011u;
  return static_cast<int>((state_ >> 16) & kMax);
}

TRandom& GameRandom() {
  static TRandom random(static_cast<uint32_t>(GetClock().ReadCounter()));
  return random;
}
