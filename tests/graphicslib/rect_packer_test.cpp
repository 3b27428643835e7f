// MaxRects packer: placement choice, splitting, pruning and merging back.
#include "graphicslib/rect_packer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
bool HasFree(const TRectPacker& packer, const TRect& r) {
  const auto& rects = packer.FreeRects();
  return std::find(rects.begin(), rects.end(), r) != rects.end();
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
