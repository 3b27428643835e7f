// The depth sort: float keys at a stride come out as ascending ranks, with
// negative keys, shared bytes and kept ranks; a second sort of unchanged
// keys does nothing.
#include "graphicslib/radixSorter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace {
// Keys laid out at the stride, with junk between them that must not count.
std::vector<float> Strided(const std::vector<float>& keys, int stride) {
  std::vector<float> out(keys.size() * stride, 12345.0f);
  for (size_t i = 0; i < keys.size(); ++i) out[i * stride] = keys[i];
  return out;
}

std::vector<int32_t> SortedRanks(const std::vector<float>& keys, int stride) {
  TRadixSorter sorter;
  const auto n = static_cast<uint32_t>(keys.size());
  sorter.Prepare(n, n, stride);
  const std::vector<float> laid = Strided(keys, stride);
  sorter.Sort(laid.data(), n);
  return {sorter.Ranks(), sorter.Ranks() + sorter.Count()};
}
}  // namespace

TEST(RadixSorter, OrdersKeysAscending) {
  struct Row {
    const char* what;
    std::vector<float> keys;
    int stride;
    std::vector<int32_t> ranks;
  };
  const std::vector<Row> rows = {
      {"mixed signs", {3, -1, 2, -5}, 10, {30, 10, 20, 0}},
      // One shared top byte with the sign set: the pass is skipped and the
      // order turned around.
      {"all negative, one top byte", {-1.5f, -1.25f, -1.75f, -1.0f}, 1, {2, 0, 1, 3}},
      {"negative zero first", {0.0f, -0.0f, 1.0f, -1.0f}, 2, {6, 2, 0, 4}},
      // Powers of two share their three low bytes: those passes are skipped.
      {"shared low bytes", {1.0f, 2.0f, 0.5f, 4.0f}, 3, {6, 0, 3, 9}},
      {"negatives in several top bytes", {-300.0f, -0.001f, -2.0f, 7.0f, -1e10f}, 1, {4, 0, 2, 1, 3}},
      {"equal keys stay in arrival order", {2, 1, 2, 1}, 1, {1, 3, 0, 2}},
  };
  for (const Row& row : rows) EXPECT_EQ(SortedRanks(row.keys, row.stride), row.ranks) << row.what;
}

TEST(RadixSorter, MatchesAComparisonSortOnManyKeys) {
  std::mt19937 random(5);
  std::uniform_real_distribution<float> value(-50.0f, 50.0f);
  std::vector<float> keys(3000);
  for (float& key : keys) key = value(random);
  std::vector<int32_t> expected(keys.size());
  std::iota(expected.begin(), expected.end(), 0);
  std::stable_sort(expected.begin(), expected.end(), [&](int32_t a, int32_t b) { return keys[a] < keys[b]; });
  for (int32_t& rank : expected) rank *= 4;
  EXPECT_EQ(SortedRanks(keys, 4), expected);
}

TEST(RadixSorter, KeepsRanksWhileTheKeysKeepTheirOrder) {
  TRadixSorter sorter;
  std::vector<float> keys = Strided({5, 1, 3}, 2);
  EXPECT_TRUE(sorter.Prepare(3, 3, 2));
  EXPECT_TRUE(sorter.Sort(keys.data(), 3));
  const std::vector<int32_t> sorted(sorter.Ranks(), sorter.Ranks() + 3);
  EXPECT_EQ(sorted, (std::vector<int32_t>{2, 4, 0}));
  // Same capacity, count and stride: the ranks stand, and a sort of the
  // unchanged keys reports that nothing moved.
  EXPECT_FALSE(sorter.Prepare(3, 3, 2));
  EXPECT_FALSE(sorter.Sort(keys.data(), 3));
  EXPECT_EQ(std::vector<int32_t>(sorter.Ranks(), sorter.Ranks() + 3), sorted);
  // A key moves: only a real change sorts again.
  keys[4] = 9;
  EXPECT_TRUE(sorter.Sort(keys.data(), 3));
  EXPECT_EQ(std::vector<int32_t>(sorter.Ranks(), sorter.Ranks() + 3), (std::vector<int32_t>{2, 0, 4}));

  // A new count resets the ranks to the identity.
  EXPECT_TRUE(sorter.Prepare(3, 2, 2));
  EXPECT_EQ(std::vector<int32_t>(sorter.Ranks(), sorter.Ranks() + sorter.Count()), (std::vector<int32_t>{0, 2}));
  // A new stride or a larger capacity rebuilds the arrays.
  EXPECT_TRUE(sorter.Prepare(3, 2, 5));
  EXPECT_EQ(sorter.Stride(), 5);
  EXPECT_TRUE(sorter.Prepare(8, 3, 5));
  EXPECT_EQ(sorter.Capacity(), 8u);
  EXPECT_EQ(std::vector<int32_t>(sorter.Ranks(), sorter.Ranks() + sorter.Count()), (std::vector<int32_t>{0, 5, 10}));
  EXPECT_FALSE(sorter.Prepare(0, 3, 5));
}

TEST(RadixSorter, NeverReadsPastItsArrays) {
  TRadixSorter empty;
  const float key = 1;
  EXPECT_TRUE(empty.Sort(&key, 1));   // fewer than two keys: nothing to do
  EXPECT_FALSE(empty.Sort(&key, 5));  // no arrays yet
  TRadixSorter small;
  small.Prepare(2, 2, 1);
  const std::vector<float> keys = {3, 2, 1, 0};
  small.Sort(keys.data(), 4);  // more keys than room: only the room is sorted
  EXPECT_EQ(small.Count(), 2u);
  EXPECT_EQ(std::vector<int32_t>(small.Ranks(), small.Ranks() + 2), (std::vector<int32_t>{1, 0}));
}
