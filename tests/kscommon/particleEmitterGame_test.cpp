// Emitters configured from Particles objects: shapes, directions, curves,
// forces and kinds from the project, the lead time of the container, and
// damaged values clamped instead of breaking the effect.
#include "kscommon/particles/particleEmitterGame.h"

#include <gtest/gtest.h>

#include <cmath>

#include "particleProject.h"
#include "testsupport/fixed_clock.h"
#include "testsupport/log_capture.h"

namespace {
using namespace xmlname;
// Absolute slack for comparing float components of vectors and particle words.
constexpr float kTolerance = 1e-4f;

class GameEmitter : public ::testing::Test, public TParticleProject {
 protected:
  TObjectHandle SteadyParticle(const TObjectHandle& container) {
    // Fixes the upward speed at 0.01 world units per tick, so a particle's y divided by 0.01
    // counts the ticks it has moved.
    return TParticleProject::SteadyParticle(container, 0.01f);
  }
  TFixedClock clock_{99};
};
}  // namespace

TEST_F(GameEmitter, LeadTimeRunsFortyTicksASecond) {
  struct Row {
    int leadSeconds;
    int ticks;  // after the first one
  };
  // Seen in how far the first particle has moved: one tick less than ran.
  for (const Row& row : {Row{0, 0}, Row{2, 80}, Row{-5, 0}, Row{100000, 600 * 40}}) {
    TObjectHandle particle = SteadyParticle(NewContainer(row.leadSeconds));
    // With room for only one particle, later ticks cannot add any, so the first particle emitted
    // stays at the front of GetParticles().
    particle.SetInt(ParticleMaxParticles, 1, kWriteOnChange);
    TGParticleEmitter emitter;
    ASSERT_TRUE(emitter.LoadFromObject(particle));
    ASSERT_EQ(emitter.GetAlive(), 1);
    // The bound grows with the distance, 0.1% of it plus kTolerance: for 240 units that is about
    // 0.24.
    EXPECT_NEAR(emitter.GetParticles()[particleword::kY], 0.01f * static_cast<float>(row.ticks),
                0.01f * static_cast<float>(row.ticks) * 1e-3f + kTolerance)  // float sums drift
        << row.leadSeconds;
  }
  // Every tick emits one: 1 + 80 particles after a lead time of 2 s.
  TObjectHandle particle = SteadyParticle(NewContainer(2));
  TGParticleEmitter emitter;
  emitter.LoadFromObject(particle);
  EXPECT_EQ(emitter.GetAlive(), 81);
}

TEST_F(GameEmitter, ShapeDirectionAndKindsComeFromTheProject) {
  TObjectHandle container = NewContainer();
  TObjectHandle box = SteadyParticle(container);
  // The box is centred on the position, so its minimum is position minus half the size, (320 - 50,
  // 240 - 25, 0), and its maximum is position plus half, (370, 265, 0).
  box.SetInt(ParticleEmitterType, eEmitterBox, kWriteOnChange);
  box.SetInt(ParticlePosX, 320, kWriteOnChange);
  box.SetInt(ParticlePosY, 240, kWriteOnChange);
  box.SetInt(ParticleEmitterSizeX, 100, kWriteOnChange);
  box.SetInt(ParticleEmitterSizeY, 50, kWriteOnChange);
  box.SetInt(ParticleEmitterSizeZ, 0, kWriteOnChange);
  box.SetInt(ParticleRotationX, 90, kWriteOnChange);  // up turns into -z
  box.SetInt(ParticleMaterialMode, 7, kWriteOnChange);  // not a mode: the engine's stays
  // Type 9 is read as eParticlePlain, and force type 5 is read as eForceConstant.
  box.SetInt(ParticleType, 9, kWriteOnChange);
  box.SetInt(ParticleForceType, 5, kWriteOnChange);
  box.SetInt(ParticleForceRotationX, 90, kWriteOnChange);
  box.SetFloat(ParticleForceStrength, 2, kWriteOnChange);
  // The size curve has 99 samples and colour stage 1 has 101, so both are replaced by filled
  // curves. The tile curve has exactly 100 and is kept.
  box.SetVFloat(ParticleBlendSizeCurve, TVFloat(99, 5.0f), kWriteOnChange);
  box.SetVFloat(ParticleBlendColorCurve1, TVFloat(101, 0.5f), kWriteOnChange);
  TVFloat tileCurve(100, 0.25f);
  box.SetVFloat(ParticleBlendTilesCurve, tileCurve, kWriteOnChange);
  box.SetInt(ParticleBlendMaxTile, 3, kWriteOnChange);

  TGParticleEmitter emitter;
  ASSERT_TRUE(emitter.LoadFromObject(box));
  EXPECT_EQ(emitter.GetEmitterShape(), eEmitterBox);
  EXPECT_EQ(emitter.GetBoxMinimum(), Vec3(270, 215, 0));
  EXPECT_EQ(emitter.GetBoxMaximum(), Vec3(370, 265, 0));
  const Vec3 direction = emitter.GetDirectionMatrix() * Vec3(0, 0, 1);
  EXPECT_NEAR(direction.y, 0, kTolerance);
  EXPECT_NEAR(direction.z, -1, kTolerance);
  const TParticleSettings& s = emitter.Settings();
  EXPECT_EQ(s.materialMode, TParticleSettings().materialMode);
  EXPECT_EQ(emitter.GetParticleType(), eParticlePlain);
  EXPECT_EQ(s.forceKind, eForceConstant);
  // The force points down, turned about x: (0, -1, 0) becomes (0, 0, 1).
  EXPECT_NEAR(s.forceVector.y, 0, kTolerance);
  // Strength 2 scales the turned unit vector, so z is 2 rather than 1.
  EXPECT_NEAR(s.forceVector.z, 2, kTolerance);
  // Lists that are not one sample per percent fall back.
  EXPECT_EQ(s.sizeCurve, TParticleSettings::FilledCurve(1.0f));
  EXPECT_EQ(s.stageCurves[1], TParticleSettings::FilledCurve(0.0f));
  EXPECT_EQ(s.tileCurve, TParticleSettings::FilledCurve(0.25f));
  EXPECT_EQ(s.lastTile, 3);

  // Emitter type 0 gives no shape; the particles wait far off screen.
  TObjectHandle shapeless = SteadyParticle(container);
  shapeless.SetInt(ParticleEmitterType, 0, kWriteOnChange);
  shapeless.SetInt(ParticleMaterialMode, 0, kWriteOnChange);
  TGParticleEmitter none;
  none.SetScale(0.01f);
  ASSERT_TRUE(none.LoadFromObject(shapeless));
  EXPECT_EQ(none.GetEmitterShape(), eEmitterNone);
  EXPECT_EQ(none.Settings().materialMode, 0);
  // With no shape the first particle is placed at an x beyond 999 rather than at the origin.
  EXPECT_GT(none.GetParticles()[particleword::kX], 999.0f);

  TGParticleEmitter empty;
  // A default TObjectHandle refers to no object, so loading fails instead of giving an empty
  // emitter.
  EXPECT_FALSE(empty.LoadFromObject(TObjectHandle()));
}

TEST_F(GameEmitter, DamagedValuesAreClamped) {
  TObjectHandle particle = SteadyParticle(NewContainer(1));
  // Each value below is out of range. Tile counts 0 and -4 and lives 0 and -10 all become 1,
  // 50000000 particles become kMaxCapacity with a warning, min colour -1 becomes 0xFFFFFF, and 12
  // stages become 4.
  particle.SetInt(ParticleTilesX, 0, kWriteOnChange);
  particle.SetInt(ParticleTilesY, -4, kWriteOnChange);
  particle.SetInt(ParticleMinLife, 0, kWriteOnChange);
  particle.SetInt(ParticleMaxLife, -10, kWriteOnChange);
  particle.SetInt(ParticleMaxParticles, 50'000'000, kWriteOnChange);
  particle.SetInt(ParticleMinColor, -1, kWriteOnChange);
  particle.SetInt(ParticleActiveStages, 12, kWriteOnChange);
  particle.SetInt(ParticleForceType, eForceFalloff, kWriteOnChange);
  particle.SetFloat(ParticleForceStrength, 1, kWriteOnChange);
  // A NaN rate gives an emission rate of 0, so even with a one-second lead time no particle is
  // alive at the end.
  particle.SetFloat(ParticlePerTime, std::nanf(""), kWriteOnChange);
  TLogCapture log;
  TGParticleEmitter emitter;
  ASSERT_TRUE(emitter.LoadFromObject(particle));
  EXPECT_TRUE(log.HasWarning("asks for 50000000 particles"));
  EXPECT_EQ(emitter.GetCapacity(), TParticleEmitter::kMaxCapacity);
  const TParticleSettings& s = emitter.Settings();
  EXPECT_EQ(s.tilesX, 1);
  EXPECT_EQ(s.tilesY, 1);
  EXPECT_EQ(s.minLife, 1);
  EXPECT_EQ(s.maxLife, 1);
  EXPECT_EQ(s.minColour, 0xFFFFFF);
  EXPECT_EQ(s.colourStages, 4);
  EXPECT_EQ(s.emissionRate, 0);
  EXPECT_EQ(emitter.GetAlive(), 0);
}
