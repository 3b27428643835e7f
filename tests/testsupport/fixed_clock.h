// Test helper: a clock counting whole milliseconds that only moves when the
// test says so; installed while alive.
#pragma once

#include <atomic>
#include <cstdint>

#include "baselib/clock.h"

class TFixedClock : public TClock {
 public:
  explicit TFixedClock(int64_t startMs = 0) : nowMs_(startMs) { previous_ = SetClock(this); }
  ~TFixedClock() override { SetClock(previous_); }
  TFixedClock(const TFixedClock&) = delete;
  TFixedClock& operator=(const TFixedClock&) = delete;

  void Advance(int64_t ms) { nowMs_ += ms; }
  void Set(int64_t ms) { nowMs_ = ms; }

  int64_t ReadCounter() const override { return nowMs_; }
  int64_t CounterFrequency() const override { return 1000; }

 private:
  std::atomic<int64_t> nowMs_;
  const TClock* previous_;
};
