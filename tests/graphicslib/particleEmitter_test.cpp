// The particle engine with a fixed seed: emission counts and carry, capacity,
// lifetimes and the curve index over a life, the three forces, colour stages,
// random and blended tiles, emitter shapes and directions, the depth order,
// and settings that would break a tick.
#include "graphicslib/particleEmitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <set>

#include "graphicslib/particleRandom.h"
#include "testsupport/fixed_clock.h"

namespace {
constexpr float kScale = 1.0f / 120.0f;  // a 480-pixel-high screen
constexpr float kTolerance = 1e-5f;

// An emitter at pixel (0, 0) shooting up without spread; speed 0 and long
// lives unless the settings say otherwise.
class EmitterTest : public ::testing::Test {
 protected:
  // Speed 0 keeps every particle at the emitter, and a rate of 1 emits one particle per Update.
  static TParticleSettings Still() {
    TParticleSettings s;
    s.minSpeed = s.maxSpeed = 0;
    s.emissionRate = 1;
    return s;
  }
  // SetMaxParticles is called last because it takes its seed from the clock, so each emitter made
  // here starts from the same random sequence.
  std::unique_ptr<TParticleEmitter> Make(const TParticleSettings& settings, int capacity = 100,
                                         int type = eParticleRandomTile) {
    auto emitter = std::make_unique<TParticleEmitter>();
    emitter->SetScale(kScale);
    emitter->SetSettings(settings);
    emitter->SetPointEmitter({0, 0, 0}, {0, 1, 0}, 0, 0);
    emitter->SetMaxParticles(capacity, type);
    return emitter;
  }
  // Particles live in one flat float array, GetParticleStride words per particle, and word picks a
  // field within a particle.
  static float Word(const TParticleEmitter& e, int index, int word) {
    return e.GetParticles()[index * e.GetParticleStride() + word];
  }

  TFixedClock clock_{12345};  // the seed every SetMaxParticles takes
};
}  // namespace

TEST(ParticleRandom, GivesTheSequenceOfItsSeed) {
  SeedRandom(1);
  std::vector<int> drawn;
  for (int i = 0; i < 6; ++i) drawn.push_back(NextRandom());
  EXPECT_EQ(drawn, (std::vector<int>{2680, 2301, 12193, 57628, 47223, 23300}));
  SeedRandom(1);
  // RandomInt scales the first draw of seed 1: 2680 x 100 >> 16 = 4. RandomFloat scales the next
  // draw the same way but without truncation.
  EXPECT_EQ(RandomInt(100), 2680 * 100 >> 16);
  EXPECT_FLOAT_EQ(RandomFloat(2.0f), 2301 * 2.0f / 65536.0f);
  // While this clock lives, seeding without an argument uses its value of 1 and repeats the
  // sequence of SeedRandom(1).
  const TFixedClock clock(1);
  SeedRandom();  // the clock's milliseconds
  EXPECT_EQ(NextRandom(), 2680);
}

TEST_F(EmitterTest, EmissionCarriesFractionsAndStopsAtCapacity) {
  TParticleSettings s = Still();
  s.emissionRate = 2.5f;
  // A capacity of 9 is reached part way through the fourth tick, so the test shows both partial
  // emission and full refusal.
  auto emitter = Make(s, 9);
  std::vector<int> alive;
  std::vector<float> carry;
  for (int tick = 0; tick < 6; ++tick) {
    emitter->Update();
    alive.push_back(emitter->GetAlive());
    carry.push_back(emitter->GetEmissionCarry());
  }
  // 2, 3, 2, then only 2 of the 3 fit, then nothing: the carry goes on.
  EXPECT_EQ(alive, (std::vector<int>{2, 5, 7, 9, 9, 9}));
  // The carry is the fraction left after the whole particles are taken from rate plus the previous
  // carry. It is kept even when capacity turns particles away: 0.5 + 2.5 = 3.0 emits or drops 3
  // and leaves 0. Halves are exact in binary, so exact float comparison holds.
  EXPECT_EQ(carry, (std::vector<float>{0.5f, 0, 0.5f, 0, 0.5f, 0}));
}

TEST_F(EmitterTest, LifetimesFollowTheSeed) {
  TParticleSettings s = Still();
  s.emissionRate = 4;
  s.minLife = 10;
  s.maxLife = 20;
  auto emitter = Make(s, 10, eParticlePlain);
  emitter->Update();
  ASSERT_EQ(emitter->GetAlive(), 4);
  std::vector<int> lives;
  // Lifetimes are held in the per-particle states, apart from the float words that are drawn.
  for (int i = 0; i < 4; ++i) lives.push_back(emitter->GetStates()[i].totalLife);
  // Seed 12345, six numbers per particle; the sixth picks the life.
  EXPECT_EQ(lives, (std::vector<int>{18, 14, 19, 19}));
  // The tick that emits a particle does not age it, so the remaining life still equals the total.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(emitter->GetStates()[i].remainingLife, lives[i]);
}

TEST_F(EmitterTest, CurveIndexRunsOverTheLifeAndLifeOneEndsInItsFirstTick) {
  TParticleSettings s = Still();
  s.minLife = s.maxLife = 100;
  s.minSize = s.maxSize = 1;
  for (int k = 0; k < kParticleCurveSamples; ++k) s.sizeCurve[k] = static_cast<float>(k + 1);
  auto emitter = Make(s, 1);
  emitter->Update();  // emitted with the size at sample 0
  EXPECT_FLOAT_EQ(Word(*emitter, 0, particleword::kSize), 1);
  struct Row {
    int ticks;       // updates of the particle so far
    float size;      // sample (ticks x 99 / 100) + 1
  };
  int done = 0;
  // After t updates the curve sample is t x 99 / 100 in integer division, plus one for these curve
  // values. t = 1 gives sample 0, so size 1. t = 50 gives 4950 / 100 = 49, so size 50. t = 99
  // gives 9801 / 100 = 98, so size 99.
  for (const Row& row : {Row{1, 1}, Row{50, 50}, Row{99, 99}}) {
    for (; done < row.ticks; ++done) emitter->Update();
    EXPECT_FLOAT_EQ(Word(*emitter, 0, particleword::kSize), row.size) << row.ticks;
  }
  // The rate of 1 refills slot 0 in the same tick, so its remaining life is a fresh 100 rather
  // than 0.
  emitter->Update();  // the hundredth update ends it; a new one takes the slot
  EXPECT_EQ(emitter->GetStates()[0].remainingLife, 100);

  s.minLife = s.maxLife = 1;
  auto brief = Make(s, 5);
  brief->Update();
  EXPECT_EQ(brief->GetAlive(), 1);
  // With emission stopped no new particle can hide the removal, so the count shows the life-1
  // particle ended on the first update after its emission.
  s.emissionRate = 0;
  brief->SetSettings(s);
  brief->Update();
  EXPECT_EQ(brief->GetAlive(), 0);
}

TEST_F(EmitterTest, RemovalMovesTheLastParticleIntoTheFreedSlot) {
  TParticleSettings s = Still();
  s.emissionRate = 3;
  s.minLife = 1;
  // A range this wide makes distinct lives likely, so exactly one particle dies first.
  s.maxLife = 60000;
  auto emitter = Make(s, 3, eParticlePlain);
  emitter->Update();
  std::vector<int> lives;
  for (int i = 0; i < 3; ++i) lives.push_back(emitter->GetStates()[i].totalLife);
  s.emissionRate = 0;
  emitter->SetSettings(s);
  const int shortest = *std::min_element(lives.begin(), lives.end());
  // A particle of life L ends on the L-th update after the one that emitted it, so only the
  // shortest-lived particle has gone.
  for (int tick = 0; tick < shortest; ++tick) emitter->Update();
  EXPECT_EQ(emitter->GetAlive(), 2);
  // Slots 0 and 1 hold the two survivors wherever the dead particle sat, because the array is
  // compacted by moving the last particle into the freed slot.
  for (int i = 0; i < 2; ++i) EXPECT_GT(emitter->GetStates()[i].remainingLife, 0);
}

TEST_F(EmitterTest, ForcesChangeTheVelocity) {
  struct Row {
    const char* what;
    int kind;
    Vec3 forcePosition;  // the particle sits at the origin
    float strength;
    Vec3 velocity;  // after one update, blend 0.5, from rest
  };
  // Starting from rest with blend 0.5, the velocity is half the applied push. The constant force
  // of -2 gives -1. The falloff force at distance 2 gives -0.5. At distance 0 the falloff force is
  // capped and gives -10. Radial strength 4 at distance 2 pushes away from the force position at
  // 1, and a negative strength pulls toward it. At the force position itself there is no
  // direction, so the velocity stays zero.
  const std::vector<Row> rows = {
      {"constant", eForceConstant, {5, 5, 5}, 0, {0, -1, 0}},
      {"falloff at distance 2", eForceFalloff, {2, 0, 0}, 0, {0, -0.5f, 0}},
      // Nearer than the minimum distance the force stops growing.
      {"falloff at the force position", eForceFalloff, {0, 0, 0}, 0, {0, -10, 0}},
      {"radial at distance 2", eForceRadial, {-2, 0, 0}, 4, {1, 0, 0}},
      {"radial toward it", eForceRadial, {0, 0, 2}, -4, {0, 0, 1}},
      {"radial at the force position", eForceRadial, {0, 0, 0}, 4, {0, 0, 0}},
      {"unknown kind", 7, {0, 0, 0}, 4, {0, 0, 0}},
  };
  for (const Row& row : rows) {
    TParticleSettings s = Still();
    s.velocityBlend = 0.5f;
    s.forceKind = row.kind;
    s.forcePosition = row.forcePosition;
    s.forceVector = {0, -2, 0};
    s.forceStrength = row.strength;
    auto emitter = Make(s, 1, eParticlePlain);
    emitter->Update();  // emitted at rest
    emitter->Update();  // moved (not at all), then pushed
    const Vec3 v = emitter->GetStates()[0].velocity;
    EXPECT_NEAR(v.x, row.velocity.x, kTolerance) << row.what;
    EXPECT_NEAR(v.y, row.velocity.y, kTolerance) << row.what;
    EXPECT_NEAR(v.z, row.velocity.z, kTolerance) << row.what;
    // Even at zero distance the position must stay finite, so the force step cannot leave a NaN
    // behind.
    EXPECT_TRUE(std::isfinite(Word(*emitter, 0, particleword::kY))) << row.what;
  }
  // The velocity then moves the particle, and the blend keeps part of it.
  TParticleSettings s = Still();
  s.velocityBlend = 0.5f;
  s.forceVector = {0, -2, 0};
  auto falling = Make(s, 1, eParticlePlain);
  for (int tick = 0; tick < 3; ++tick) falling->Update();
  EXPECT_FLOAT_EQ(Word(*falling, 0, particleword::kY), -1);  // 0, then -1
  // The old -1 and the push of -2 each count half: -0.5 - 1 = -1.5.
  EXPECT_FLOAT_EQ(falling->GetStates()[0].velocity.y, -1.5f);
}

TEST_F(EmitterTest, ColourStagesMixChannelByChannel) {
  struct Row {
    const char* what;
    int stages;
    float factor;
    int stageColour;
    int expected;
  };
  // Each channel moves from the base toward the stage colour by the factor. White halfway to black
  // is 255 x 0.5 = 127.5, which gives 0x7F. Results stay within each channel: a factor of 2 stops
  // at the stage colour, and negative factors stop at 255. A NaN factor leaves the base colour.
  const std::vector<Row> rows = {
      {"no stages keep the base", 0, 1.0f, 0x000000, 0xFFFFFF},
      {"half way to black", 1, 0.5f, 0x000000, 0x7F7F7F},
      {"all the way", 1, 1.0f, 0x102030, 0x102030},
      // Factors beyond 0..1 stay within each channel.
      {"beyond the stage colour", 1, 2.0f, 0x000000, 0x000000},
      {"away from the stage colour", 1, -1.0f, 0x000000, 0xFFFFFF},
      {"away from a mid colour", 1, -1.0f, 0x808080, 0xFFFFFF},
      {"not a number", 1, std::numeric_limits<float>::quiet_NaN(), 0x000000, 0xFFFFFF},
  };
  for (const Row& row : rows) {
    TParticleSettings s = Still();
    s.minColour = s.maxColour = 0xFFFFFF;
    s.colourStages = row.stages;
    s.stageColours[0] = row.stageColour;
    s.stageCurves[0].fill(row.factor);
    auto emitter = Make(s, 1);
    emitter->Update();
    // GetParticleWord reads the colour word as packed bits, not as a float.
    EXPECT_EQ(emitter->GetParticleWord(0, particleword::kColour), row.expected) << row.what;
  }
  // Between the minimum and the maximum colour by the seeded weight.
  TParticleSettings s = Still();
  s.colourStages = 0;
  s.minColour = 0x000000;
  s.maxColour = 0x0000FF;
  auto emitter = Make(s, 1);
  emitter->Update();
  // Weight r3 / 65536 of the minimum: 255 x (1 - r3 / 65536).
  SeedRandom(12345);
  NextRandom();
  NextRandom();
  const float w = static_cast<float>(NextRandom()) / 65536.0f;
  EXPECT_EQ(emitter->GetParticleWord(0, particleword::kColour), static_cast<int>(255 * (1 - w)));
}

TEST_F(EmitterTest, RandomTilesStayWithinTheLastTile) {
  struct Row {
    int lastTile;
    int highest;
  };
  // The sheet holds 4 x 4 tiles, 0 to 15. A last tile past the sheet, or a negative one, allows
  // the whole sheet. A last tile of 5 allows 0 to 5, and 0 allows only tile 0.
  for (const Row& row : {Row{5, 5}, Row{20, 15}, Row{-1, 15}, Row{-7, 15}, Row{0, 0}}) {
    TParticleSettings s = Still();
    s.emissionRate = 400;
    s.tilesX = s.tilesY = 4;
    s.lastTile = row.lastTile;
    auto emitter = Make(s, 400);
    emitter->Update();
    std::set<int> seen;
    for (int i = 0; i < emitter->GetAlive(); ++i)
      seen.insert(static_cast<int>(Word(*emitter, i, particleword::kTileColumn)) +
                  4 * static_cast<int>(Word(*emitter, i, particleword::kTileRow)));
    EXPECT_EQ(*seen.begin(), 0) << row.lastTile;
    EXPECT_EQ(*seen.rbegin(), row.highest) << row.lastTile;
    // 400 draws see every allowed tile, so the set has no gaps between 0 and the highest.
    EXPECT_EQ(seen.size(), static_cast<size_t>(row.highest + 1)) << row.lastTile;
  }
  // The seeded order for seed 777: the sixth of seven numbers picks the tile.
  const TFixedClock seed(777);
  TParticleSettings s = Still();
  s.emissionRate = 8;
  s.tilesX = s.tilesY = 4;
  s.lastTile = 5;
  auto emitter = Make(s, 8);
  emitter->Update();
  std::vector<int> tiles;
  for (int i = 0; i < 8; ++i)
    tiles.push_back(static_cast<int>(Word(*emitter, i, particleword::kTileColumn)) +
                    4 * static_cast<int>(Word(*emitter, i, particleword::kTileRow)));
  // The tile index is column + 4 x row, and the values fall within 0 to 5.
  EXPECT_EQ(tiles, (std::vector<int>{0, 5, 3, 5, 3, 3, 4, 2}));
}

TEST_F(EmitterTest, TileBlendingStepsThroughTheTiles) {
  struct Row {
    float factor;
    int current, next;
    int blend;
  };
  // Tiles 0..2 of a 2 x 2 sheet (last tile 2).
  for (const Row& row : {Row{0, 0, 1, 0}, Row{0.25f, 0, 1, 127}, Row{0.75f, 1, 2, 127}, Row{1, 2, 2, 0},
                         Row{3, 2, 2, 0}, Row{-1, 0, 1, 0}}) {
    TParticleSettings s = Still();
    s.tilesX = s.tilesY = 2;
    s.lastTile = 2;
    s.tileCurve.fill(row.factor);
    auto emitter = Make(s, 1, eParticleTileBlend);
    emitter->Update();
    using namespace particleword;
    EXPECT_EQ(static_cast<int>(Word(*emitter, 0, kCurrentColumn) + 2 * Word(*emitter, 0, kCurrentRow)), row.current)
        << row.factor;
    EXPECT_EQ(static_cast<int>(Word(*emitter, 0, kNextColumn) + 2 * Word(*emitter, 0, kNextRow)), row.next)
        << row.factor;
    // The blend byte is repeated in all four bytes of the word, so 127 gives 0x7F7F7F7F.
    EXPECT_EQ(static_cast<uint32_t>(emitter->GetParticleWord(0, kBlend)), row.blend * 0x01010101u) << row.factor;
  }
}

TEST_F(EmitterTest, TrailsKeepThePreviousPosition) {
  TParticleSettings s = Still();
  s.minSpeed = s.maxSpeed = 0.5f;
  s.velocityBlend = 1;
  auto emitter = Make(s, 1, eParticleTrail);
  emitter->Update();
  // The first update emits at y 0 with speed 0.5 upward, and the second moves the particle to 0.5
  // while the previous y keeps 0.
  emitter->Update();
  using namespace particleword;
  EXPECT_FLOAT_EQ(Word(*emitter, 0, kPreviousY), 0);
  EXPECT_FLOAT_EQ(Word(*emitter, 0, kY), 0.5f);
}

TEST_F(EmitterTest, DirectionsTurnPlusZOntoTheDirection) {
  for (const Vec3& d : {Vec3(0, 1, 0), Vec3(0, -1, 0), Vec3(0, 0, -1), Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3(-1, -1, 0),
                        Vec3(0.3f, -0.2f, 0.9f), Vec3(0, 0, 0)}) {
    TParticleEmitter emitter;
    emitter.SetDirection(d);
    Vec3 unit = d;
    unit.Normalize();
    if (d == Vec3()) unit = {0, 0, 1};  // no direction leaves +z
    // Applying the direction matrix to +z must give the normalised direction for every case,
    // including directions along and against z.
    const Vec3 turned = emitter.GetDirectionMatrix() * Vec3(0, 0, 1);
    EXPECT_NEAR(turned.x, unit.x, kTolerance) << d.x << " " << d.y << " " << d.z;
    EXPECT_NEAR(turned.y, unit.y, kTolerance) << d.x << " " << d.y << " " << d.z;
    EXPECT_NEAR(turned.z, unit.z, kTolerance) << d.x << " " << d.y << " " << d.z;
  }
  // Particles leave along it at their speed.
  TParticleSettings s = Still();
  s.minSpeed = s.maxSpeed = 2;
  auto emitter = Make(s, 1);
  emitter->Update();
  // Make aims the emitter up with no spread, so the velocity is exactly the speed times (0, 1, 0).
  const Vec3 v = emitter->GetStates()[0].velocity;
  EXPECT_NEAR(v.y, 2, kTolerance);
  EXPECT_NEAR(v.x, 0, kTolerance);
}

TEST_F(EmitterTest, ShapesPlaceParticlesInPixels) {
  TParticleSettings s = Still();
  s.emissionRate = 300;
  TParticleEmitter box;
  box.SetScale(kScale);
  box.SetSettings(s);
  // Corners given the wrong way round on x: the box is the same.
  box.SetBoxEmitter({370, 215, 0}, {270, 265, 0}, {0, 1, 0}, 0, 0);
  // Each axis of the box is sorted into a minimum and a maximum corner.
  EXPECT_EQ(box.GetBoxMinimum(), Vec3(270, 215, 0));
  EXPECT_EQ(box.GetBoxMaximum(), Vec3(370, 265, 0));
  box.SetMaxParticles(300, eParticleRandomTile);
  box.Update();
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (int i = 0; i < box.GetAlive(); ++i) {
    // The test reads positions with a stride of 7 words. It divides by the scale to get back
    // pixels and negates y, because the world's y grows upward.
    const float x = box.GetParticles()[i * 7] / kScale, y = -box.GetParticles()[i * 7 + 1] / kScale;
    minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  EXPECT_GE(minX, 270 - 0.01f);
  EXPECT_LT(maxX, 370 + 0.01f);
  EXPECT_GE(minY, 215 - 0.01f);
  EXPECT_LT(maxY, 265 + 0.01f);
  // Both spreads must cover most of the 100 x 50 box, so that particles are not all placed at one
  // point.
  EXPECT_GT(maxX - minX, 90);  // spread over the box, not piled up
  EXPECT_GT(maxY - minY, 45);

  TParticleEmitter point;
  point.SetScale(kScale);
  point.SetSettings(Still());
  point.SetPointEmitter({240, 120, 0}, {0, 1, 0}, 0, 0);
  point.SetMaxParticles(1, eParticlePlain);
  point.Update();
  EXPECT_FLOAT_EQ(point.GetParticles()[0], 2);    // 240 / 120
  EXPECT_FLOAT_EQ(point.GetParticles()[1], -1);   // y grows upward in the world
  EXPECT_EQ(point.GetEmitterShape(), eEmitterPoint);
}

TEST_F(EmitterTest, MaterialModeZeroKeepsTheDepthOrder) {
  TParticleSettings s = Still();
  s.emissionRate = 50;
  s.minSpeed = 0;
  s.maxSpeed = 3;
  s.materialMode = 0;
  auto emitter = std::make_unique<TParticleEmitter>();
  emitter->SetSettings(s);
  // SetScale is not called here, so the emitter's own default scale applies.
  emitter->SetPointEmitter({0, 0, 0}, {0, 0, 1}, 2.0f, 2.0f);
  emitter->SetMaxParticles(200, eParticleRandomTile);
  for (int tick = 0; tick < 3; ++tick) emitter->Update();
  const int32_t* order = emitter->SortByDepth();
  ASSERT_NE(order, nullptr);
  for (int i = 1; i < emitter->GetAlive(); ++i)
    EXPECT_LE(emitter->GetParticles()[order[i - 1] + 2], emitter->GetParticles()[order[i] + 2]);
  TParticleEmitter none;
  // An emitter with no particle storage returns no order at all rather than an empty one.
  EXPECT_EQ(none.SortByDepth(), nullptr);
}

TEST_F(EmitterTest, BadSettingsAreClampedSoTicksStaySafe) {
  TParticleSettings s = Still();
  s.emissionRate = std::numeric_limits<float>::infinity();
  s.minLife = -5;
  s.maxLife = 0;
  s.tilesX = 0;
  s.tilesY = -3;
  s.lastTile = -20;
  s.colourStages = 9;
  s.sizeCurve.fill(std::numeric_limits<float>::quiet_NaN());
  s.tileCurve.fill(std::numeric_limits<float>::infinity());
  s.velocityBlend = std::numeric_limits<float>::quiet_NaN();
  s.minSize = s.maxSize = 0.03f;
  TParticleEmitter emitter;
  emitter.SetSettings(s);
  EXPECT_EQ(emitter.Settings().tilesX, 1);
  EXPECT_EQ(emitter.Settings().tilesY, 1);
  EXPECT_EQ(emitter.Settings().minLife, 1);
  EXPECT_EQ(emitter.Settings().colourStages, 4);
  // Each bad value is brought back into range: tile counts rise to 1, the life rises to 1, the
  // stages are capped at 4, and an infinite rate is capped at the largest capacity.
  EXPECT_EQ(emitter.Settings().emissionRate, TParticleEmitter::kMaxCapacity);
  emitter.SetMaxParticles(10'000'000, 9);
  EXPECT_EQ(emitter.GetCapacity(), TParticleEmitter::kMaxCapacity);
  // An oversized capacity is capped at kMaxCapacity, and the unknown type 9 falls back to plain
  // particles.
  EXPECT_EQ(emitter.GetParticleType(), eParticlePlain);
  for (int tick = 0; tick < 3; ++tick) emitter.Update();
  // Lives of 1 end on the update after their emission, and the capped rate refills the whole pool
  // in the same tick.
  EXPECT_EQ(emitter.GetAlive(), TParticleEmitter::kMaxCapacity);  // lives of 1 die and come back
  EXPECT_EQ(emitter.GetStates()[0].totalLife, 1);
  // With a NaN curve, the size stays at the 0.03 chosen between the minimum and maximum size.
  EXPECT_FLOAT_EQ(emitter.GetParticles()[particleword::kSize], 0.03f);  // size factor 1 for NaN samples

  emitter.SetMaxParticles(-4, eParticleTileBlend);
  // A negative capacity becomes 0, and Update still returns true with nothing emitted.
  EXPECT_EQ(emitter.GetCapacity(), 0);
  EXPECT_TRUE(emitter.Update());
  EXPECT_EQ(emitter.GetAlive(), 0);
}
