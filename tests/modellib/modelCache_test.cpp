// The model cache without model import: every load fails with a warning,
// nothing is cached or handed out, and a model animation's own arithmetic
// holds without a model.
#include "modellib/modelCache.h"

#include <gtest/gtest.h>

#include "datastruct/objecthandle.h"
#include "modellib/modelAnimation.h"
#include "testsupport/log_capture.h"

namespace {

TEST(ModelCache, NothingLoadsSoNothingIsHandedOut) {
  TModelCache* cache = TModelCache::Get();
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(TModelCache::Get(), cache);
  TLogCapture log;
  EXPECT_EQ(cache->LoadModel("models/hero.x", TObjectHandle()), nullptr);
  EXPECT_TRUE(log.HasWarning("models/hero.x"));
  EXPECT_FALSE(cache->IsCached("models/hero.x"));
  EXPECT_FALSE(cache->ReadModel("models/hero.x"));
  EXPECT_EQ(cache->CreateAnimation("models/hero.x", 0), nullptr);
  cache->ReleaseAnimation(nullptr);
  TModelCache::Destroy();
  EXPECT_NE(TModelCache::Get(), nullptr);  // a new, empty cache
}

TEST(ModelAnimation, SpeedAndDurationWithoutAModel) {
  TModelAnimation animation;
  EXPECT_DOUBLE_EQ(animation.GetTicksPerSecond(24), 24.0);
  EXPECT_DOUBLE_EQ(animation.GetTicksPerSecond(0), 15.0);
  EXPECT_EQ(animation.GetDurationMs(0), 0);
  EXPECT_EQ(animation.GetDurationTicks(), 0);
  EXPECT_FALSE(animation.IsActive());
  int frame = 7;
  animation.DrawFrame(100, 15, frame);
  EXPECT_EQ(frame, 7);
  EXPECT_EQ(animation.GetCurrentTime(), 0);
  EXPECT_EQ(animation.GetScreenRect({1, 2, 3, 4}), (TRect{1, 2, 3, 4}));
  EXPECT_TRUE(animation.IsTransparentAt({0, 0}, {0, 0, 10, 10}));
  EXPECT_EQ(animation.AddUse(), 1);
  EXPECT_EQ(animation.ReleaseUse(), 0);
}

}  // namespace
