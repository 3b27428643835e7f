// TRadixSorter: the depth sort of the particle engine. It orders float keys
// stored at a fixed stride (a particle's z inside its record) with a byte-wise
// radix sort and answers the order as ranks: offsets in floats (key index x
// stride) from the first key, ascending. The ranks survive between calls, so
// keys that kept their order cost one walk and no scatter.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

class TRadixSorter {
 public:
  TRadixSorter() = default;
  TRadixSorter(const TRadixSorter&) = delete;
  TRadixSorter& operator=(const TRadixSorter&) = delete;

  // Makes room for capacity keys at the stride and makes the ranks cover
  // count keys. True when the ranks were reset to the identity or rebuilt
  // (a sort is then due); false when they still hold for count keys.
  bool Prepare(uint32_t capacity, uint32_t count, int32_t stride);
  // New arrays of capacity entries with identity ranks for count keys;
  // nothing when all three are what the sorter already has.
  void Resize(uint32_t capacity, uint32_t count, int32_t stride);
  // Identity ranks for count keys (at most the capacity).
  void ResetRanks(uint32_t count);
  // Orders the first count keys at keys[rank]. False when they were already
  // in order (the ranks then stay as they were).
  bool Sort(const float* keys, uint32_t count);

  const int32_t* Ranks() const { return ranks_.get(); }
  uint32_t Count() const { return count_; }
  uint32_t Capacity() const { return capacity_; }
  int32_t Stride() const { return stride_; }

 private:
  void RunPass(const float* keys, int byte);
  void RunSignPass(const float* keys);

  uint32_t capacity_ = 0;
  uint32_t count_ = 0;
  int32_t stride_ = 0;
  std::unique_ptr<int32_t[]> ranks_;
  std::unique_ptr<int32_t[]> scatter_;
  std::array<std::array<uint32_t, 256>, 4> histograms_{};
};
