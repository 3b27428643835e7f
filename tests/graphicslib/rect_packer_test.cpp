// MaxRects packer: placement choice, splitting, pruning and merging back.
#include "graphicslib/rect_packer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <tuple>
#include <vector>

#include "testsupport/cpu_time.h"

namespace {
bool HasFree(const TRectPacker& packer, const TRect& r) {
  const auto& rects = packer.FreeRects();
  return std::find(rects.begin(), rects.end(), r) != rects.end();
}

bool RectLess(const TRect& a, const TRect& b) {
  return std::tie(a.x, a.y, a.width, a.height) < std::tie(b.x, b.y, b.width, b.height);
}

// Every maximal free rectangle of a small bin, found the slow way from a
// grid of its used cells.
std::vector<TRect> MaximalFreeRects(const std::vector<TRect>& used, int side) {
  std::vector<int> sums((side + 1) * (side + 1), 0);  // used cells above and left
  std::vector<int> cells(side * side, 0);
  for (const TRect& r : used)
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x) cells[y * side + x] = 1;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      sums[(y + 1) * (side + 1) + x + 1] =
          cells[y * side + x] + sums[y * (side + 1) + x + 1] + sums[(y + 1) * (side + 1) + x] - sums[y * (side + 1) + x];
  auto isFree = [&](int x0, int y0, int x1, int y1) {  // [x0, x1) x [y0, y1), inside the bin
    if (x0 < 0 || y0 < 0 || x1 > side || y1 > side) return false;
    return sums[y1 * (side + 1) + x1] - sums[y0 * (side + 1) + x1] - sums[y1 * (side + 1) + x0] +
               sums[y0 * (side + 1) + x0] == 0;
  };
  std::vector<TRect> result;
  for (int y0 = 0; y0 < side; ++y0)
    for (int x0 = 0; x0 < side; ++x0)
      for (int y1 = y0 + 1; y1 <= side && isFree(x0, y0, x0 + 1, y1); ++y1)
        for (int x1 = x0 + 1; x1 <= side && isFree(x0, y0, x1, y1); ++x1)
          if (!isFree(x0 - 1, y0, x1, y1) && !isFree(x0, y0 - 1, x1, y1) && !isFree(x0, y0, x1 + 1, y1) &&
              !isFree(x0, y0, x1, y1 + 1))
            result.push_back({x0, y0, x1 - x0, y1 - y0});
  std::sort(result.begin(), result.end(), RectLess);
  return result;
}
}  // namespace

TEST(RectPackerTest, PlacingSplitsIntoMaximalFreeRects) {
  TRectPacker packer(100, 100);
  ASSERT_EQ(packer.FreeRects().size(), 1u);
  const TRect node = packer.FindPositionBestLongSideFit(30, 40);
  EXPECT_EQ(node, (TRect{0, 0, 30, 40}));
  packer.PlaceRect(node);
  EXPECT_EQ(packer.FreeRects().size(), 2u);
  EXPECT_TRUE(HasFree(packer, {0, 40, 100, 60}));  // below, full width
  EXPECT_TRUE(HasFree(packer, {30, 0, 70, 100}));  // right, full height
  EXPECT_EQ(packer.UsedRects().size(), 1u);
}

TEST(RectPackerTest, BestLongSideFitPrefersTheSnuggestRect) {
  TRectPacker packer(100, 100);
  packer.PlaceRect({0, 0, 90, 90});
  // Free: (0,90,100,10) and (90,0,10,100). A 10x50 piece fits the tall strip
  // with long-side leftover 50 and the wide one not at all.
  EXPECT_EQ(packer.FindPositionBestLongSideFit(10, 50), (TRect{90, 0, 10, 50}));
  EXPECT_EQ(packer.FindPositionBestLongSideFit(60, 10), (TRect{0, 90, 60, 10}));
  EXPECT_EQ(packer.FindPositionBestLongSideFit(20, 20).width, 0);
}

TEST(RectPackerTest, RotationIsTriedWhenAllowed) {
  TRectPacker packer(100, 20, true);
  EXPECT_EQ(packer.FindPositionBestLongSideFit(10, 80), (TRect{0, 0, 80, 10}));
  TRectPacker fixed(100, 20, false);
  EXPECT_EQ(fixed.FindPositionBestLongSideFit(10, 80).width, 0);
}

TEST(RectPackerTest, BottomLeftTakesTheLowestBottomEdge) {
  TRectPacker packer(100, 100);
  packer.PlaceRect({0, 0, 50, 30});
  EXPECT_EQ(packer.FindPositionBottomLeft(20, 20), (TRect{50, 0, 20, 20}));
  EXPECT_EQ(packer.FindPositionBottomLeft(60, 20), (TRect{0, 30, 60, 20}));
}

TEST(RectPackerTest, LargestFreeRectAndEmptyList) {
  TRectPacker packer(100, 100);
  packer.PlaceRect({0, 0, 60, 10});
  EXPECT_EQ(packer.GetLargestFreeRect(), (TRect{0, 10, 100, 90}));
  packer.Clear();
  EXPECT_EQ(packer.GetLargestFreeRect(), (TRect{}));
}

TEST(RectPackerTest, FreeingEverythingRestoresTheWholeBin) {
  TRectPacker packer(256, 256);
  std::vector<TRect> placed;
  for (int i = 0; i < 6; ++i) {
    const TRect r = packer.FindPositionBestLongSideFit(40 + i * 7, 30 + i * 5);
    ASSERT_GT(r.width, 0);
    packer.PlaceRect(r);
    placed.push_back(r);
  }
  for (const TRect& r : placed) packer.FreeRect(r);
  EXPECT_TRUE(packer.UsedRects().empty());
  EXPECT_TRUE(HasFree(packer, {0, 0, 256, 256}));
  EXPECT_EQ(packer.FindPositionBestLongSideFit(256, 256), (TRect{0, 0, 256, 256}));
}

TEST(RectPackerTest, FreeingWithNothingUsedChangesNothing) {
  TRectPacker packer(64, 64);
  packer.Clear();
  packer.FreeRect({0, 0, 10, 10});
  EXPECT_TRUE(packer.FreeRects().empty());
}

TEST(RectPackerTest, NoFreeRectContainsAnother) {
  TRectPacker packer(512, 512);
  for (int i = 0; i < 20; ++i) {
    const TRect r = packer.FindPositionBestLongSideFit(17 + (i * 13) % 60, 11 + (i * 29) % 70);
    if (r.width == 0) break;
    packer.PlaceRect(r);
  }
  const auto& rects = packer.FreeRects();
  for (size_t i = 0; i < rects.size(); ++i) {
    for (size_t j = 0; j < rects.size(); ++j) {
      if (i != j) {
        EXPECT_FALSE(RectContains(rects[j], rects[i])) << i << " in " << j;
      }
    }
  }
  // No free rectangle overlaps a used one.
  for (const TRect& f : rects) {
    for (const TRect& u : packer.UsedRects()) {
      EXPECT_FALSE(RectsIntersect(f, u));
    }
  }
}

// Whatever was placed and freed before, the free list holds exactly the
// maximal free rectangles of the bin: nothing that lies in used space, no
// rectangle inside another, and every largest hole, so a released area can
// take what fits in it.
TEST(RectPackerTest, FreeListHoldsExactlyTheMaximalFreeRectangles) {
  constexpr int kSide = 24;
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> size(1, 9), coin(0, 2);
    TRectPacker packer(kSide, kSide);
    std::vector<TRect> placed;
    for (int step = 0; step < 150; ++step) {
      if (!placed.empty() && coin(random) == 0) {
        const size_t index = static_cast<size_t>(random() % placed.size());
        packer.FreeRect(placed[index]);
        placed.erase(placed.begin() + static_cast<long>(index));
      } else {
        const TRect node = packer.FindPositionBestLongSideFit(size(random), size(random));
        if (node.width == 0) continue;
        packer.PlaceRect(node);
        placed.push_back(node);
      }
      std::vector<TRect> free = packer.FreeRects();
      std::sort(free.begin(), free.end(), RectLess);
      ASSERT_EQ(free, MaximalFreeRects(placed, kSide)) << "after step " << step;
    }
  }
}

// Releasing from a busy page looks only at the free space around the
// released area: a thousand releases from a full 2048 page take far less
// than a second (a gathering of all the free space they reach took
// milliseconds each).
TEST(RectPackerTest, ReleasesFromABusyPageStayCheap) {
  std::mt19937 random(2048);
  std::uniform_int_distribution<int> small(7, 57), large(58, 121), pick(0, 9);
  TRectPacker packer(2048, 2048);
  std::vector<TRect> placed;
  for (int i = 0; i < 1000; ++i) {
    const bool big = pick(random) == 0;
    const TRect node = packer.FindPositionBestLongSideFit(big ? large(random) : small(random),
                                                          big ? large(random) : small(random));
    ASSERT_GT(node.width, 0);
    packer.PlaceRect(node);
    placed.push_back(node);
  }
  std::shuffle(placed.begin(), placed.end(), random);
  const double start = ProcessCpuSeconds();
  for (const TRect& r : placed) packer.FreeRect(r);
  const double seconds = ProcessCpuSeconds() - start;
  EXPECT_LT(seconds, 1.0);
  EXPECT_TRUE(packer.UsedRects().empty());
  ASSERT_EQ(packer.FreeRects().size(), 1u);
  EXPECT_EQ(packer.FreeRects().front(), (TRect{0, 0, 2048, 2048}));
}
