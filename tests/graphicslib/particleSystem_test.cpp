// A particle system's screen size, camera, draw zoom and emitter list.
#include "graphicslib/particleSystem.h"

#include <gtest/gtest.h>

#include "graphicslib/particleEmitter.h"

TEST(ParticleSystem, ScreenSizeSetsTheScaleAndZoomReachesEveryEmitter) {
  TParticleSystem system;
  system.AddEmitter(std::make_unique<TParticleEmitter>());
  system.AddEmitter(std::make_unique<TParticleEmitter>());
  system.SetScreenSize(640, 480);
  EXPECT_FLOAT_EQ(system.GetEmitter(0)->GetScale(), 1.0f / 120.0f);
  Vec3 size;
  system.GetScreenSize(size);
  EXPECT_EQ(size, Vec3(640, 480, 0));
  system.SetDrawZoom(1.5f);
  EXPECT_FLOAT_EQ(system.GetEmitter(1)->GetDrawZoom(), 1.5f);
  system.AddEmitter(std::make_unique<TParticleEmitter>());
  EXPECT_FLOAT_EQ(system.GetEmitter(2)->GetDrawZoom(), 1.5f);
  EXPECT_TRUE(system.Update());

  // A camera on or behind the particle plane, or without a view, is not
  // taken: the scale would be zero or negative.
  system.SetCamera(2, 0);
  EXPECT_FLOAT_EQ(system.GetCameraPosition().z, TParticleSystem::kDefaultCameraZ);
  EXPECT_FLOAT_EQ(system.GetZoom(), TParticleSystem::kDefaultZoom);
  system.SetCamera(-6, 0.5f);
  system.SetScreenSize(640, 480);
  EXPECT_FLOAT_EQ(system.GetEmitter(0)->GetScale(), 6.0f / 480.0f);

  system.Clear();
  EXPECT_EQ(system.GetEmitterCount(), 0u);
  EXPECT_EQ(system.GetEmitter(0), nullptr);
  EXPECT_EQ(system.GetPicture(0), nullptr);
}
