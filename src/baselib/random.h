// The program's one pseudo-random generator for game choices (idle
// animations, waits, comments, random values and frame orders). It answers
// 0..32767, the range the game rules take remainders of; tests seed it to get
// fixed sequences.
#pragma once

#include <cstdint>
#include <mutex>

class TRandom {
 public:
  static constexpr int kMax = 32767;

  explicit TRandom(uint32_t seed) : state_(seed) {}
  void Seed(uint32_t seed);
  // The next value, 0..kMax.
  int Next();

 private:
  std::mutex mutex_;
  uint32_t state_;
};

// The process-wide generator, seeded from the clock at first use.
TRandom& GameRandom();
