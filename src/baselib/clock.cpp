// The system clock and the switch that lets tests replace it.
#include "baselib/clock.h"

#include <atomic>
#include <chrono>

namespace {

class TSteadyClock : public TClock {
 public:
  int64_t ReadCounter() const override { return std::chrono::steady_clock::now().time_since_epoch().count(); }
  int64_t CounterFrequency() const override {
    using Period = std::chrono::steady_clock::period;
    return Period::den / Period::num;
  }
};

// Read by the sound and movie threads too.
std::atomic<const TClock*> g_installed{nullptr};

}  // namespace

const TClock& GetClock() {
  static const TSteadyClock steadyClock;  // built on first use, so static set-up may time things
  const TClock* clock = g_installed.load(std::memory_order_acquire);
  return clock ? *clock : steadyClock;
}

const TClock* SetClock(const TClock* clock) { return g_installed.exchange(clock, std::memory_order_acq_rel); }
