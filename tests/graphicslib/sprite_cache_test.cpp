// The sprite cache: size settings, eviction of idle textures oldest first
// down to the target (never one in use), keys and statistics.
#include "graphicslib/sprite_cache.h"

#include <gtest/gtest.h>

#include "fake_graphics.h"
#include "graphicslib/sprite_texture.h"
#include "testsupport/log_capture.h"

namespace {
constexpr int64_t kMiB = 1 << 20;

class SpriteCacheTest : public ::testing::Test {
 protected:
  ~SpriteCacheTest() override { gfx_.ClearSpriteCache(); }

  // A texture of the given size that only the cache will hold once added.
  TSpriteTexture* AddIdle(const std::string& key, int64_t bytes) {
    TSpriteTexture* texture = new TSpriteTexture(1, 1);
    texture->SetSize(static_cast<int>(bytes));
    cache().Add(key, texture);
    texture->Release();  // the creator lets go; the cache's reference stays
    return texture;
  }
  bool Holds(const std::string& key) const { return gfx_.FindCachedSprite(key) != nullptr; }
  TSpriteCache& cache() { return gfx_.GetSpriteCache(); }

  TFakeGraphics gfx_;
};
}  // namespace

TEST_F(SpriteCacheTest, CacheSizeIsClampedAndTargetIsNinetyPercent) {
  struct Row {
    int megabytes;
    int64_t limitMiB, targetMiB;
    const char* warning;
  };
  const std::vector<Row> rows = {
      {0, 20, 18, "Invalid cache size. Cache size set to minimum size of 20 MB."},
      {11, 20, 18, "Invalid cache size. Cache size set to minimum size of 20 MB."},
      {20, 20, 18, nullptr},
      {100, 100, 90, nullptr},
      {500, 500, 450, nullptr},
      {501, 500, 450, "Invalid cache size. Cache size set to maximum size of 500 MB."},
  };
  for (const Row& row : rows) {
    TLogCapture log;
    cache().SetCacheSize(row.megabytes);
    EXPECT_EQ(cache().GetLimit(), row.limitMiB * kMiB) << row.megabytes;
    EXPECT_EQ(cache().GetTarget(), row.targetMiB * kMiB) << row.megabytes;
    if (row.warning) EXPECT_TRUE(log.Has(LOG_WARNING, row.warning)) << row.megabytes;
    else EXPECT_EQ(log.Count(LOG_WARNING), 0u) << row.megabytes;
  }
}

TEST_F(SpriteCacheTest, EvictsIdleTexturesOldestFirstDownToTheTargetAndNeverOneInUse) {
  EXPECT_EQ(cache().GetLimit(), 40 * kMiB);
  EXPECT_EQ(cache().GetTarget(), 30 * kMiB);
  // Oldest first: the oldest is in use, then nine idle 5 MiB textures (45 MiB idle).
  TSpriteTexture* used = AddIdle("used", 5 * kMiB);
  used->Retain();  // a picture holds it
  for (int i = 0; i < 9; ++i) AddIdle("idle" + std::to_string(i), 5 * kMiB);
  EXPECT_EQ(cache().GetUnusedSize(), 45 * kMiB);
  EXPECT_EQ(cache().GetUsedSize(), 5 * kMiB);

  cache().UpdateCache();
  // 45 -> 30 MiB: the three oldest idle ones go; the used one stays.
  EXPECT_TRUE(Holds("used"));
  for (int i = 0; i < 9; ++i) EXPECT_EQ(Holds("idle" + std::to_string(i)), i >= 3) << i;
  EXPECT_EQ(cache().GetUnusedSize(), 30 * kMiB);
  EXPECT_EQ(cache().GetTotalSize(), 35 * kMiB);
  EXPECT_EQ(cache().GetCount(), 7);
  used->Release();
}

TEST_F(SpriteCacheTest, NothingIsEvictedBelowTheLimitHoweverMuchIsInUse) {
  for (int i = 0; i < 13; ++i) AddIdle("idle" + std::to_string(i), 3 * kMiB);  // 39 MiB idle
  std::vector<TSpriteTexture*> used;
  for (int i = 0; i < 20; ++i) {
    used.push_back(AddIdle("used" + std::to_string(i), 5 * kMiB));
    used.back()->Retain();
  }
  cache().UpdateCache();
  EXPECT_EQ(cache().GetCount(), 33);
  // Once the pictures let go, the idle total passes the limit and eviction
  // frees oldest first: all thirteen small ones (39 MiB) and then the
  // oldest used-before ones, until at most 30 MiB remain.
  for (TSpriteTexture* texture : used) texture->Release();
  cache().UpdateCache();
  EXPECT_LE(cache().GetUnusedSize(), 30 * kMiB);
  EXPECT_GT(cache().GetUnusedSize(), 25 * kMiB);
  EXPECT_FALSE(Holds("idle12"));
  EXPECT_TRUE(Holds("used19"));
  EXPECT_FALSE(Holds("used0"));
}

TEST_F(SpriteCacheTest, KeysShareEntriesIgnoringCaseButAreFoundExactly) {
  TSpriteTexture* texture = new TSpriteTexture(2, 2);
  cache().Add("Bg.png_0_2_0_0", texture);
  EXPECT_EQ(texture->GetRefCount(), 2);
  cache().Add("Bg.png_0_2_0_0", texture);
  EXPECT_EQ(texture->GetRefCount(), 2);  // the second add changes nothing

  TSpriteTexture* other = new TSpriteTexture(2, 2);
  cache().Add("BG.PNG_0_2_0_0", other);
  EXPECT_EQ(cache().GetCount(), 1);
  EXPECT_EQ(other->GetRefCount(), 1);  // held by its picture alone
  EXPECT_EQ(gfx_.FindCachedSprite("Bg.png_0_2_0_0"), texture);
  EXPECT_EQ(gfx_.FindCachedSprite("bg.png_0_2_0_0"), nullptr);

  // Release by key ignores case and gives the cache's reference back.
  EXPECT_TRUE(gfx_.ReleaseCachedSprite("bg.PNG_0_2_0_0"));
  EXPECT_FALSE(gfx_.ReleaseCachedSprite("bg.PNG_0_2_0_0"));
  EXPECT_EQ(texture->GetRefCount(), 1);
  gfx_.ReleaseSpriteTexture(texture);
  gfx_.ReleaseSpriteTexture(other);
}

TEST_F(SpriteCacheTest, StatisticsListIdleAndUsedEntriesNewestFirst) {
  AddIdle("a", 2048);
  TSpriteTexture* b = AddIdle("b", 4096);
  AddIdle("c", 1024);
  b->Retain();
  std::vector<std::string> lines;
  gfx_.GetSpriteCacheStatistics(lines);
  const std::vector<std::string> expected = {
      "Total number of sprites in cache: 3",
      "",
      "Sprites which are not used anymore but still in cache:",
      "Used: 3 KB, Free: 40957 KB",
      "c (1 KB)",
      "a (2 KB)",
      "",
      "Sprites which are currently used:",
      "b (4 KB)",
  };
  EXPECT_EQ(lines, expected);
  b->Release();
}

TEST_F(SpriteCacheTest, ClearFreesEveryTextureAndItsPages) {
  const auto pixels = PatternPixels(64, 64);
  TSpriteTexture* texture = nullptr;
  ASSERT_TRUE(gfx_.CreateSpriteTexture(texture, pixels.data(), 64, 64, 4, 64 * 4, false));
  gfx_.AddCachedSprite("page", texture);
  texture->Retain();  // still "in use": Clear frees it all the same
  EXPECT_EQ(gfx_.created, 1);
  gfx_.ClearSpriteCache();
  EXPECT_EQ(gfx_.GetSpriteCacheCount(), 0);
  EXPECT_EQ(gfx_.deleted, 1);
  EXPECT_EQ(cache().GetTotalSize(), 0);
}
