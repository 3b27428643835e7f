// Four counting passes over the bytes of the keys' bit patterns, least
// significant first. IEEE floats of one sign order like their patterns; the
// last pass, over the byte holding the sign, puts negative keys first and
// turns their order around, since a larger pattern there is a smaller value.
#include "graphicslib/radixSorter.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {
uint32_t Bits(float key) {
  uint32_t bits;
  std::memcpy(&bits, &key, sizeof bits);
  return bits;
}

uint32_t ByteOf(uint32_t bits, int byte) { return (bits >> (8 * byte)) & 255u; }
}  // namespace

bool TRadixSorter::Prepare(uint32_t capacity, uint32_t count, int32_t stride) {
  if (capacity == 0) return false;
  if (capacity <= capacity_ && stride == stride_) {
    if (count == count_) return false;
    ResetRanks(count);
    return true;
  }
  Resize(std::max(capacity, capacity_), count, stride);
  return true;
}

void TRadixSorter::Resize(uint32_t capacity, uint32_t count, int32_t stride) {
  if (capacity == capacity_ && count == count_ && stride == stride_) return;
  ranks_.reset();
  scatter_.reset();
  stride_ = stride;
  capacity_ = capacity;
  if (capacity > 0) {
    ranks_ = std::make_unique<int32_t[]>(capacity);
    scatter_ = std::make_unique<int32_t[]>(capacity);
  }
  count_ = 0;
  ResetRanks(count);
}

void TRadixSorter::ResetRanks(uint32_t count) {
  if (!ranks_) return;
  count_ = std::min(count, capacity_);
  for (uint32_t i = 0; i < count_; ++i) ranks_[i] = static_cast<int32_t>(i) * stride_;
}

bool TRadixSorter::Sort(const float* keys, uint32_t count) {
  if (count < 2) return true;
  if (!ranks_ || !keys) return false;
  if (count != count_) ResetRanks(count);
  const uint32_t n = count_;  // never more than the arrays hold

  for (auto& histogram : histograms_) histogram.fill(0);
  bool ordered = true;
  float previous = keys[ranks_[0]];
  for (uint32_t i = 0; i < n; ++i) {
    const float key = keys[ranks_[i]];
    if (key < previous) ordered = false;
    previous = key;
    const uint32_t bits = Bits(key);
    for (int byte = 0; byte < 4; ++byte) ++histograms_[byte][ByteOf(bits, byte)];
  }
  if (ordered) return false;

  for (int byte = 0; byte < 3; ++byte) RunPass(keys, byte);
  RunSignPass(keys);
  return true;
}

void TRadixSorter::RunPass(const float* keys, int byte) {
  const auto& histogram = histograms_[byte];
  const uint32_t n = count_;
  // Every key has the same byte here: the pass would change nothing.
  if (histogram[ByteOf(Bits(keys[ranks_[0]]), byte)] == n) return;
  std::array<uint32_t, 256> next;
  uint32_t offset = 0;
  for (int bucket = 0; bucket < 256; ++bucket) {
    next[bucket] = offset;
    offset += histogram[bucket];
  }
  for (uint32_t i = 0; i < n; ++i) {
    const int32_t rank = ranks_[i];
    scatter_[next[ByteOf(Bits(keys[rank]), byte)]++] = rank;
  }
  std::swap(ranks_, scatter_);
}

void TRadixSorter::RunSignPass(const float* keys) {
  const auto& histogram = histograms_[3];
  const uint32_t n = count_;
  const uint32_t firstTop = ByteOf(Bits(keys[ranks_[0]]), 3);
  if (histogram[firstTop] == n) {
    // One shared top byte: negative keys came out of the lower passes by
    // growing magnitude, so they only need turning around.
    if (firstTop >= 128) std::reverse(ranks_.get(), ranks_.get() + n);
    return;
  }
  uint32_t negatives = 0;
  for (int bucket = 128; bucket < 256; ++bucket) negatives += histogram[bucket];

  // Positive buckets follow the negatives in ascending order. Negative
  // buckets fill the front from the most negative (largest pattern) on, and
  // each is written from its end backwards, reversing arrival order.
  std::array<uint32_t, 256> next;
  uint32_t offset = negatives;
  for (int bucket = 0; bucket < 128; ++bucket) {
    next[bucket] = offset;
    offset += histogram[bucket];
  }
  offset = 0;
  for (int bucket = 255; bucket >= 128; --bucket) {
    offset += histogram[bucket];
    next[bucket] = offset;  // one past the bucket's last place
  }
  for (uint32_t i = 0; i < n; ++i) {
    const int32_t rank = ranks_[i];
    const uint32_t bucket = ByteOf(Bits(keys[rank]), 3);
    if (bucket < 128)
      scatter_[next[bucket]++] = rank;
    else
      scatter_[--next[bucket]] = rank;
  }
  std::swap(ranks_, scatter_);
}
