// Particle systems built from ParticleContainers objects: camera and
// emitters from the project, the fixed 25 ms advance with its carry, and a
// whole effect with its texture loaded from a picture file and drawn by the
// OpenGL renderer where the emitter and the scene's scroll put it.
#include "kscommon/particles/particleSystemGame.h"

#include <gtest/gtest.h>
#include <png.h>

#include "baselib/stopwatch.h"
#include "graphicslib/graphicsOGL.h"
#include "graphicslib/graphics_instance.h"
#include "graphicslib/particleEmitter.h"
#include "graphicslib/picture.h"
#include "graphicslib/picture_fixtures.h"
#include "particleProject.h"
#include "testsupport/fixed_clock.h"
#include "testsupport/gl_test_window.h"
#include "testsupport/log_capture.h"
#include "testsupport/scratch_dir.h"

namespace {
using namespace xmlname;

class GameParticleSystem : public ::testing::Test, public TParticleProject {
 protected:
  // One still particle per tick that lives for ever.
  TObjectHandle StillParticle(const TObjectHandle& container) {
    TObjectHandle particle = SteadyParticle(container, 0);
    particle.SetInt(xmlname::ParticleMaxParticles, 5000, kWriteOnChange);
    return particle;
  }
  TFixedClock clock_{1000};
};
}  // namespace

TEST_F(GameParticleSystem, LoadsTheCameraAndOneEmitterPerParticle) {
  TObjectHandle container = NewContainer(1);
  container.SetFloat(ParticleContainerCameraZPosition, -6, kWriteOnChange);
  container.SetFloat(ParticleContainerCameraZoom, 0.5f, kWriteOnChange);
  StillParticle(container);
  StillParticle(container).SetInt(ParticleType, eParticleTrail, kWriteOnChange);

  TGParticleSystem system;
  ASSERT_TRUE(system.Load(container, 640, 480));
  ASSERT_EQ(system.GetEmitterCount(), 2u);
  EXPECT_FLOAT_EQ(system.GetCameraPosition().z, -6);
  EXPECT_FLOAT_EQ(system.GetZoom(), 0.5f);
  EXPECT_FLOAT_EQ(system.GetEmitter(0)->GetScale(), 6.0f / 480.0f);
  EXPECT_EQ(system.GetEmitter(1)->GetParticleType(), eParticleTrail);
  EXPECT_EQ(system.GetEmitter(0)->GetAlive(), 41);  // lead time 1 s
  // The particles of the lead time were emitted at the emitter's pixel
  // (200, 200), not at the screen's corner.
  EXPECT_FLOAT_EQ(system.GetEmitter(0)->GetParticles()[particleword::kX], 200 * 6.0f / 480.0f);
  ASSERT_NE(system.GetPicture(0), nullptr);  // without a texture: drawn untextured

  // Loading again starts from scratch; an empty handle leaves nothing.
  EXPECT_FALSE(system.LoadFromObject(TObjectHandle()));
  EXPECT_EQ(system.GetEmitterCount(), 0u);
}

TEST_F(GameParticleSystem, AdvancesInWholeTicksAndCarriesTheRest) {
  struct Row {
    int elapsedMs;
    int ticks;
    int carried;
  };
  const std::vector<Row> rows = {{10, 0, 10}, {25, 1, 0}, {50, 1, 25}, {60, 2, 10}, {100, 3, 25}, {-5, 0, 0},
                                 {1'000'000, TGParticleSystem::kMaxTicksPerAdvance, 25}};
  for (const Row& row : rows) {
    TObjectHandle container = NewContainer();
    StillParticle(container);
    TGParticleSystem system;
    system.Load(container, 640, 480);
    const int before = system.GetEmitter(0)->GetAlive();
    EXPECT_EQ(system.Advance(row.elapsedMs), row.carried) << row.elapsedMs;
    EXPECT_EQ(system.GetEmitter(0)->GetAlive() - before, row.ticks) << row.elapsedMs;
  }

  TObjectHandle container = NewContainer();
  StillParticle(container);
  TGParticleSystem system;
  system.Load(container, 640, 480);
  TStopwatch stopwatch;
  clock_.Advance(20);
  system.AdvanceWithStopwatch(stopwatch);  // not yet a tick: the time keeps counting
  EXPECT_EQ(system.GetEmitter(0)->GetAlive(), 1);
  clock_.Advance(40);
  system.AdvanceWithStopwatch(stopwatch);
  EXPECT_EQ(system.GetEmitter(0)->GetAlive(), 3);
  EXPECT_EQ(stopwatch.Elapsed(), 10);
}

TEST_F(GameParticleSystem, DrawsWithItsTextureWhereTheEmitterAndScrollPutIt) {
  if (!TGLTestWindow::HasDisplay()) GTEST_SKIP() << "no X display; drawing tests run under xvfb-run";
  TGLTestWindow window(256, 256);
  ASSERT_TRUE(window.Ok()) << window.Error();
  TGraphicsOGL gfx(nullptr, false, true, 4096, 0, 0, false);
  gfx.SetTexturePageSize(std::min(gfx.QueryMaxTextureSize(), 1024));
  TRect letterbox;
  ASSERT_TRUE(gfx.Init({256, 256}, {256, 256}, letterbox));
  SetGraphics(&gfx);

  TScratchDir dir;
  fixtures::TRgbaImage image{32, 32, std::vector<uint8_t>(32 * 32 * 4)};
  for (int i = 0; i < 32 * 32; ++i) {
    uint8_t* p = &image.rgba[static_cast<size_t>(i) * 4];
    p[0] = 30, p[1] = 180, p[2] = 90, p[3] = 255;
  }
  WriteBytes(dir / "smoke.png", fixtures::EncodePng(image, PNG_COLOR_TYPE_RGBA, 8, false));

  TObjectHandle container = NewContainer();
  TObjectHandle particle = StillParticle(container);
  particle.SetPath(ParticleTexture, dir / "smoke.png", kWriteOnChange);
  particle.SetInt(ParticlePosX, 100, kWriteOnChange);
  particle.SetInt(ParticlePosY, 80, kWriteOnChange);
  particle.SetInt(ParticleMaterialMode, 0, kWriteOnChange);
  particle.SetInt(ParticleMaxParticles, 1, kWriteOnChange);
  particle.SetInt(ParticleActiveStages, 0, kWriteOnChange);
  particle.SetInt(ParticleMinColor, 0xFFFFFF, kWriteOnChange);
  // Half extent 10 pixels: 10 x 4 / 256 world units.
  particle.SetFloat(ParticleMinSize, 10 * 4.0f / 256, kWriteOnChange);
  particle.SetFloat(ParticleMaxSize, 10 * 4.0f / 256, kWriteOnChange);
  TObjectHandle missing = StillParticle(container);
  missing.SetPath(ParticleTexture, dir / "missing.png", kWriteOnChange);
  missing.SetInt(ParticleMaxParticles, 0, kWriteOnChange);

  TLogCapture log;
  TGParticleSystem system;
  ASSERT_TRUE(system.Load(container, 256, 256));
  EXPECT_NE(system.GetPicture(0)->GetSpriteTexture(), nullptr);
  EXPECT_TRUE(log.HasWarning("missing.png\" of particle"));

  struct Row {
    TPoint scroll;
    TPoint at;
  };
  for (const Row& row : {Row{{0, 0}, {100, 80}}, Row{{30, 20}, {70, 60}}}) {
    gfx.BeginFrame();
    gfx.FillRect({0, 0, 256, 256}, 0x404040, 1);
    EXPECT_TRUE(system.Draw(gfx, row.scroll));
    gfx.EndFrame(false);
    const auto pixels = window.ReadWindow();
    const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * 256 + x]; };
    EXPECT_TRUE(IsNearColour(at(row.at.x, row.at.y), 0x5AB41E)) << std::hex << at(row.at.x, row.at.y);
    EXPECT_TRUE(IsNearColour(at(row.at.x + 7, row.at.y - 7), 0x5AB41E));
    EXPECT_TRUE(IsNearColour(at(row.at.x + 14, row.at.y), 0x404040));
  }
  system.Clear();  // the pictures go while the renderer is still there
  SetGraphics(nullptr);
}
