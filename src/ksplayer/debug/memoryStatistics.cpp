// The memory entries, the running measure and the frame-timing ring.
#include "ksplayer/debug/memoryStatistics.h"

#include <algorithm>
#include <limits>

#include "baselib/clock.h"
#include "platform/memoryinfo.h"

namespace {

// Lets EndMemoryMeasure skip growth smaller than a whole megabyte.
constexpr int64_t kMegabyte = 1048576;

// Milliseconds on the clock every stopwatch uses, cut to 32 bits like a
// tick counter: differences stay right across a wrap.
uint32_t TickCount() {
  const TClock& clock = GetClock();
  // A counter frequency under 1000 still divides by 1 instead of 0.
  const int64_t ticksPerMs = std::max<int64_t>(clock.CounterFrequency() / 1000, 1);
  return static_cast<uint32_t>(clock.ReadCounter() / ticksPerMs);
}

// Saturates to the int32_t range, so 3 GiB is stored as INT32_MAX.
int32_t ClampBytes(int64_t bytes) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(bytes, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int64_t PlatformPrivateBytes() { return static_cast<int64_t>(GetPrivateMemoryBytes()); }

}  // namespace

// Memory is read from the platform until SetPrivateBytesSource replaces the source.
TMemoryStatistics::TMemoryStatistics() : rows_(kFrameRows), privateBytes_(PlatformPrivateBytes) {}

void TMemoryStatistics::AddMemoryEntry(int64_t bytes, const char* label) {
  entries_.push_back({ClampBytes(bytes), label ? label : ""});
}

void TMemoryStatistics::BeginMemoryMeasure(const char* label) {
  measureStart_ = privateBytes_();
  measureLabel_ = label ? label : "";
}

void TMemoryStatistics::EndMemoryMeasure() {
  const int64_t growth = privateBytes_() - measureStart_;
  // Integer division truncates toward zero, so a growth of 1.5 MB is recorded, while a growth of
  // 0.9 MB, or a loss of the same size, is dropped.
  if (growth / kMegabyte != 0) entries_.push_back({ClampBytes(growth), measureLabel_});
  measureStart_ = 0;
  measureLabel_.clear();
}

void TMemoryStatistics::BeginFrameTiming(int column) {
  if (column < 0 || column >= kColumns) return;
  // The start tick is parked in the cell; EndFrameTiming on the same row replaces it with the
  // elapsed time.
  rows_[static_cast<size_t>(rowCounter_)][static_cast<size_t>(column)] = static_cast<int32_t>(TickCount());
}

void TMemoryStatistics::EndFrameTiming(int column) {
  if (column < 0 || column >= kColumns) return;
  int32_t& value = rows_[static_cast<size_t>(rowCounter_)][static_cast<size_t>(column)];
  // The unsigned subtraction keeps the difference right across a wrap of the 32-bit tick.
  value = static_cast<int32_t>(TickCount() - static_cast<uint32_t>(value));
  if (column != kFrameColumn) return;
  // Only the frame column advances the row. When the rows are full, the last kKeptRows are copied
  // to the front, the rest are zeroed, and counting continues after the kept ones.
  if (++rowCounter_ >= kFrameRows) {
    std::copy(rows_.end() - kKeptRows, rows_.end(), rows_.begin());
    std::fill(rows_.begin() + kKeptRows, rows_.end(), TRow{});
    rowCounter_ = kKeptRows;
  }
  rows_[static_cast<size_t>(rowCounter_)][2] = 0;
}

void TMemoryStatistics::SetPrivateBytesSource(std::function<int64_t()> source) {
  // An empty function restores the platform source.
  privateBytes_ = source ? std::move(source) : PlatformPrivateBytes;
}

void TMemoryStatistics::Reset() {
  entries_.clear();
  measureStart_ = 0;
  measureLabel_.clear();
  std::fill(rows_.begin(), rows_.end(), TRow{});
  rowCounter_ = 0;
}

TMemoryStatistics& MemoryStatistics() {
  static TMemoryStatistics statistics;
  return statistics;
}

// These free functions forward to the one static TMemoryStatistics object.
void AddMemoryEntry(int64_t bytes, const std::string& label) { MemoryStatistics().AddMemoryEntry(bytes, label.c_str()); }
void BeginMemoryMeasure(const std::string& label) { MemoryStatistics().BeginMemoryMeasure(label.c_str()); }
void EndMemoryMeasure() { MemoryStatistics().EndMemoryMeasure(); }
void BeginFrameTiming(int column) { MemoryStatistics().BeginFrameTiming(column); }
void EndFrameTiming(int column) { MemoryStatistics().EndFrameTiming(column); }
