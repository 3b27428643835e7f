// Particle drawing in a real (Xvfb) window: tile quads, trail lines and
// two-tile quads with each blend mode land on their pixels in the expected
// colours; the view offset, the system's camera, the draw zoom and the tile
// aspect place and shape them; the depth order puts near particles on top;
// and a failed or successful particle draw leaves every OpenGL state sprites
// rely on as it was.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "gl_renderer_fixture.h"
#include "graphicslib/particleEmitter.h"
#include "graphicslib/particleSystem.h"
#include "testsupport/fixed_clock.h"

namespace {
constexpr int kSide = 256;
constexpr float kScale = 4.0f / kSide;  // the default camera sees 4 world units of height
constexpr uint32_t kBackground = 0x404040;
constexpr uint32_t kTexel = 0x0064C8;  // R 200, G 100, B 0

// The OpenGL state sprite drawing relies on.
struct TGLSnapshot {
  GLint matrixMode = 0, modelViewDepth = 0, projectionDepth = 0;
  std::array<GLfloat, 16> projection{}, modelView{};
  GLint blendSource = 0, blendDestination = 0, activeTexture = 0, envMode0 = 0, envMode1 = 0;
  GLboolean unit1Texturing = GL_FALSE;

  static TGLSnapshot Take() {
    TGLSnapshot s;
    glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &s.modelViewDepth);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &s.projectionDepth);
    glGetFloatv(GL_PROJECTION_MATRIX, s.projection.data());
    glGetFloatv(GL_MODELVIEW_MATRIX, s.modelView.data());
    glGetIntegerv(GL_BLEND_SRC, &s.blendSource);
    glGetIntegerv(GL_BLEND_DST, &s.blendDestination);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeTexture);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &s.envMode0);
    glActiveTexture(GL_TEXTURE1);
    s.unit1Texturing = glIsEnabled(GL_TEXTURE_2D);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &s.envMode1);
    glActiveTexture(static_cast<GLenum>(s.activeTexture));
    return s;
  }
  bool operator==(const TGLSnapshot&) const = default;
};

// One emitter with one still particle at a pixel, emitted by one tick.
struct TParticleSpec {
  int type = eParticleRandomTile;
  int blend = 0;
  Vec3 pixel{128, 128, 0};
  float halfPixels = 16;
  int colour = 0xFFFFFF;
  std::function<void(TParticleSettings&)> tweak;
};

std::unique_ptr<TParticleEmitter> MakeEmitter(const TParticleSpec& spec, float scale = kScale) {
  TParticleSettings s;
  s.emissionRate = 1;
  s.minSpeed = s.maxSpeed = 0;
  s.minLife = s.maxLife = 1000;
  s.minSize = s.maxSize = spec.halfPixels * scale;
  s.minColour = s.maxColour = spec.colour;
  s.colourStages = 0;
  s.materialMode = spec.blend;
  s.lastTile = 0;
  Vec3 direction(0, 1, 0);
  if (spec.tweak) spec.tweak(s);
  auto emitter = std::make_unique<TParticleEmitter>();
  emitter->SetScale(scale);
  emitter->SetSettings(s);
  emitter->SetPointEmitter(spec.pixel, direction, 0, 0);
  emitter->SetMaxParticles(1, spec.type);
  emitter->Update();
  return emitter;
}
}  // namespace

class ParticleDrawTest : public GraphicsOGLTest {
 protected:
  void SetUp() override {
    GraphicsOGLTest::SetUp();
    if (IsSkipped()) return;
    Open({kSide, kSide}, {kSide, kSide});
  }
  // Draws the emitter over the background and reads the window back.
  std::vector<uint32_t> DrawOne(TParticleEmitter& emitter, TSpriteTexture* texture, bool* result = nullptr) {
    gfx_->BeginFrame();
    gfx_->FillRect({0, 0, kSide, kSide}, kBackground, 1);
    const bool drawn = gfx_->DrawParticleEmitter(&emitter, texture, 0, {0, 0}, {kSide, kSide});
    if (result) *result = drawn;
    gfx_->EndFrame(false);
    return window_->ReadWindow();
  }
  // Two tiles side by side: red on the left, green on the right.
  TSpriteTexture* RedGreenTiles() {
    return Texture(64, 32, [](int x, int) { return x < 32 ? 0xFF0000FFu : 0xFF00FF00u; }, true);
  }
  // The brightest pixel of a column near a row, where a line may land.
  uint32_t LineAt(const std::vector<uint32_t>& pixels, int x, int y) const {
    uint32_t best = 0;
    for (int row = y - 1; row <= y + 1; ++row)
      if (Red(At(pixels, x, row)) > Red(best)) best = At(pixels, x, row);
    return best;
  }
};

TEST_F(ParticleDrawTest, ModesAndBlendModesDrawWhereExpected) {
  TSpriteTexture* solid = Solid(32, 32, kTexel, true);
  TSpriteTexture* tiles = RedGreenTiles();
  struct Row {
    const char* what;
    int type;
    int blend;
    uint32_t expected;
  };
  const std::vector<Row> rows = {
      {"tile quad, alpha", eParticleRandomTile, 0, kTexel},
      {"tile quad, additive", eParticleRandomTile, 1, 0x40A4FF},
      {"tile quad, screen", eParticleRandomTile, 2, 0x408BD6},
      // Lines of grey 100 over grey 64.
      {"trail line, alpha", eParticleTrail, 0, 0x646464},
      {"trail line, additive", eParticleTrail, 1, 0xA4A4A4},
      {"trail line, screen", eParticleTrail, 2, 0x8B8B8B},
      // Half way from the red tile to the green one.
      {"two tiles, alpha", eParticleTileBlend, 0, 0x007F80},
      {"two tiles, additive", eParticleTileBlend, 1, 0x40BFC0},
      {"two tiles, screen", eParticleTileBlend, 2, 0x409FA0},
  };
  for (const Row& row : rows) {
    TParticleSpec spec;
    spec.type = row.type;
    spec.blend = row.blend;
    TSpriteTexture* texture = solid;
    if (row.type == eParticleTrail) {
      // Emitted at x 108.5 moving 40 pixels right per tick: after a second
      // tick the line runs from 108.5 to 148.5 on the centre of row 128.
      spec.pixel = {108.5f, 128.5f, 0};
      spec.colour = 0x646464;
      spec.tweak = [](TParticleSettings& s) {
        s.minSpeed = s.maxSpeed = 40 * kScale;
        s.velocityBlend = 1;
      };
    }
    if (row.type == eParticleTileBlend) {
      texture = tiles;
      spec.tweak = [](TParticleSettings& s) {
        s.tilesX = 2;
        s.lastTile = 1;
        s.tileCurve.fill(0.5f);
      };
    }
    auto emitter = MakeEmitter(spec);
    if (row.type == eParticleTrail) {
      emitter->SetDirection({1, 0, 0});
      emitter->SetMaxParticles(1, eParticleTrail);
      emitter->Update();
      emitter->Update();
    }
    bool drawn = false;
    const auto pixels = DrawOne(*emitter, texture, &drawn);
    EXPECT_TRUE(drawn) << row.what;
    if (row.type == eParticleTrail) {
      EXPECT_THAT(LineAt(pixels, 128, 128), IsColour(row.expected, 4)) << row.what;
      EXPECT_THAT(LineAt(pixels, 112, 128), IsColour(row.expected, 4)) << row.what;
      EXPECT_THAT(LineAt(pixels, 104, 128), IsColour(kBackground)) << row.what;
      EXPECT_THAT(LineAt(pixels, 152, 128), IsColour(kBackground)) << row.what;
      EXPECT_THAT(At(pixels, 128, 124), IsColour(kBackground)) << row.what;
    } else {
      // A 32 x 32 quad centred on (128, 128).
      EXPECT_THAT(At(pixels, 128, 128), IsColour(row.expected, 4)) << row.what;
      EXPECT_THAT(At(pixels, 114, 115), IsColour(row.expected, 4)) << row.what;
      EXPECT_THAT(At(pixels, 141, 141), IsColour(row.expected, 4)) << row.what;
      EXPECT_THAT(At(pixels, 128, 108), IsColour(kBackground)) << row.what;
      EXPECT_THAT(At(pixels, 148, 128), IsColour(kBackground)) << row.what;
    }
  }
}

TEST_F(ParticleDrawTest, TilesComeFromTheSheetWithTheTexturesAspect) {
  struct Row {
    const char* what;
    int type;
    float tileCurve;
    uint32_t expected;
  };
  // Random tiles limited to tile 0, and tile blending stopped on either tile.
  for (const Row& row : {Row{"first tile", eParticleRandomTile, 0, kRed}, Row{"blend at 0", eParticleTileBlend, 0, kRed},
                         Row{"blend at 1", eParticleTileBlend, 1, kGreen}}) {
    auto emitter = MakeEmitter({row.type, 0, {128, 128, 0}, 16, 0xFFFFFF, [&](TParticleSettings& s) {
                                  s.tilesX = 2;
                                  s.lastTile = row.type == eParticleTileBlend ? 1 : 0;
                                  s.tileCurve.fill(row.tileCurve);
                                }});
    const auto pixels = DrawOne(*emitter, RedGreenTiles());
    EXPECT_THAT(At(pixels, 128, 128), IsColour(row.expected, 4)) << row.what;
    EXPECT_THAT(At(pixels, 116, 138), IsColour(row.expected, 4)) << row.what;
    // Each tile of the 64 x 32 sheet is square: so is the quad.
    EXPECT_FLOAT_EQ(emitter->GetTileAspect(), 1.0f) << row.what;
    EXPECT_THAT(At(pixels, 128, 141), IsColour(row.expected, 4)) << row.what;
  }
  // A 128 x 32 sheet of two tiles: each tile is twice as wide as high, and
  // so is the drawn quad (32 x 16), whatever the page's shape.
  TSpriteTexture* wide = Texture(128, 32, [](int x, int) { return x < 64 ? 0xFF0000FFu : 0xFF00FF00u; }, true);
  auto emitter = MakeEmitter({eParticleRandomTile, 0, {128, 128, 0}, 16, 0xFFFFFF, [](TParticleSettings& s) {
                                s.tilesX = 2;
                              }});
  const auto pixels = DrawOne(*emitter, wide);
  EXPECT_FLOAT_EQ(emitter->GetTileAspect(), 2.0f);
  EXPECT_THAT(At(pixels, 142, 128), IsColour(kRed, 4));
  EXPECT_THAT(At(pixels, 128, 134), IsColour(kRed, 4));
  EXPECT_THAT(At(pixels, 128, 140), IsColour(kBackground));
  EXPECT_THAT(At(pixels, 128, 116), IsColour(kBackground));
}

TEST_F(ParticleDrawTest, SystemsFollowTheViewOffsetCameraAndZoom) {
  struct Row {
    const char* what;
    float cameraZ, zoom, drawZoom;
    TPoint offset;  // as the renderer takes it: scroll x and minus scroll y
    Vec3 pixel;
    TPoint expected;
  };
  const std::vector<Row> rows = {
      {"default camera", -3, 2.0f / 3.0f, 1, {0, 0}, {64, 192, 0}, {64, 192}},
      {"scrolled by (32, 16)", -3, 2.0f / 3.0f, 1, {32, -16}, {64, 192, 0}, {32, 176}},
      {"farther camera, other zoom", -6, 0.5f, 1, {0, 0}, {200, 40, 0}, {200, 40}},
      {"draw zoom 2 from the corner", -3, 2.0f / 3.0f, 2, {0, 0}, {40, 60, 0}, {80, 120}},
  };
  for (const Row& row : rows) {
    TParticleSystem system;
    system.SetCamera(row.cameraZ, row.zoom);
    system.SetScreenSize(kSide, kSide);
    const float scale = system.GetCameraPosition().z * -2 * system.GetZoom() / kSide;
    // Without a picture the quad is drawn in the particle's colour.
    system.AddEmitter(MakeEmitter({eParticleRandomTile, 0, row.pixel, 6, 0xFFFFFF, {}}, scale));
    system.SetDrawZoom(row.drawZoom);
    gfx_->BeginFrame();
    gfx_->FillRect({0, 0, kSide, kSide}, kBackground, 1);
    EXPECT_TRUE(gfx_->DrawParticleSystem(&system, row.offset)) << row.what;
    gfx_->EndFrame(false);
    const auto pixels = window_->ReadWindow();
    const int reach = static_cast<int>(6 * row.drawZoom) - 2;
    EXPECT_THAT(At(pixels, row.expected.x, row.expected.y), IsColour(kWhite)) << row.what;
    EXPECT_THAT(At(pixels, row.expected.x - reach, row.expected.y + reach), IsColour(kWhite)) << row.what;
    EXPECT_THAT(At(pixels, row.expected.x + reach + 4, row.expected.y), IsColour(kBackground)) << row.what;
    EXPECT_THAT(At(pixels, row.expected.x, row.expected.y - reach - 4), IsColour(kBackground)) << row.what;
  }
}

TEST_F(ParticleDrawTest, AlphaBlendingDrawsFarParticlesFirst) {
  const TFixedClock seed(4242);
  // Two particles from one point, moving into the screen at different
  // speeds, in colours between black and white.
  auto emitter = MakeEmitter({eParticleRandomTile, 0, {128, 128, 0}, 10, 0, [](TParticleSettings& s) {
                                s.emissionRate = 2;
                                s.minColour = 0x000000;
                                s.maxColour = 0xFFFFFF;
                                s.minSpeed = 0.05f;
                                s.maxSpeed = 0.8f;
                              }});
  emitter->SetDirection({0, 0, 1});
  emitter->SetMaxParticles(2, eParticleRandomTile);
  emitter->Update();
  emitter->Update();
  ASSERT_EQ(emitter->GetAlive(), 2);
  const float* p = emitter->GetParticles();
  const int stride = emitter->GetParticleStride();
  const int nearer = p[particleword::kZ] < p[stride + particleword::kZ] ? 0 : 1;
  const uint32_t nearColour = static_cast<uint32_t>(emitter->GetParticleWord(nearer, particleword::kColour));
  const uint32_t farColour = static_cast<uint32_t>(emitter->GetParticleWord(1 - nearer, particleword::kColour));
  ASSERT_FALSE(IsNearColour(nearColour, farColour, 8));
  const auto pixels = DrawOne(*emitter, nullptr);
  EXPECT_THAT(At(pixels, 128, 128), IsColour(nearColour));
}

TEST_F(ParticleDrawTest, FailedDrawsLeaveTheStateSpritesRelyOn) {
  TSpriteTexture* sprite = Texture(40, 20, [](int x, int) { return x < 20 ? 0xFF0000FFu : 0xFFFF0000u; });
  TSpriteTexture* tiles = RedGreenTiles();
  const auto blendTwoTiles = [](TParticleSettings& s) {
    s.tilesX = 2;
    s.lastTile = 1;
  };

  struct Row {
    const char* what;
    std::function<bool()> draw;
    bool expected;
  };
  TParticleSystem failing;
  failing.SetScreenSize(kSide, kSide);
  failing.AddEmitter(MakeEmitter({eParticleTileBlend, 0, {60, 60, 0}, 10, 0xFFFFFF, blendTwoTiles}));
  failing.AddEmitter(MakeEmitter({eParticleRandomTile, 0, {200, 200, 0}, 10, 0xFFFFFF, {}}));  // never reached
  auto blending = MakeEmitter({eParticleTileBlend, 1, {60, 60, 0}, 10, 0xFFFFFF, blendTwoTiles});
  TParticleEmitter empty;
  const std::vector<Row> rows = {
      {"two tiles without a texture", [&] { return gfx_->DrawParticleSystem(&failing, {0, 0}); }, false},
      {"two tiles with a texture", [&] { return gfx_->DrawParticleEmitter(blending.get(), tiles, 0, {0, 0}, {kSide, kSide}); },
       true},
      {"no live particle", [&] { return gfx_->DrawParticleEmitter(&empty, tiles, 0, {0, 0}, {kSide, kSide}); }, true},
  };
  for (const Row& row : rows) {
    gfx_->BeginFrame();
    gfx_->FillRect({0, 0, kSide, kSide}, kBackground, 1);
    Draw(sprite, {100, 10, 40, 20});  // queued before the particles
    const TGLSnapshot before = TGLSnapshot::Take();
    EXPECT_EQ(row.draw(), row.expected) << row.what;
    EXPECT_TRUE(TGLSnapshot::Take() == before) << row.what;
    Draw(sprite, {100, 100, 40, 20}, 0.5f);
    Draw(sprite, {100, 150, 40, 20}, 1, true);
    gfx_->EndFrame(false);
    EXPECT_FALSE(gfx_->CheckLastError()) << row.what;
    const auto pixels = window_->ReadWindow();
    EXPECT_THAT(At(pixels, 105, 15), IsColour(kRed)) << row.what;
    EXPECT_THAT(At(pixels, 135, 15), IsColour(kBlue)) << row.what;
    // Half transparent over the background, and mirrored.
    EXPECT_THAT(At(pixels, 105, 105), IsColour(0x20209F)) << row.what;
    EXPECT_THAT(At(pixels, 135, 105), IsColour(0x9F2020)) << row.what;
    EXPECT_THAT(At(pixels, 105, 155), IsColour(kBlue)) << row.what;
    EXPECT_THAT(At(pixels, 135, 155), IsColour(kRed)) << row.what;
    EXPECT_THAT(At(pixels, 200, 200), IsColour(kBackground)) << row.what;
  }
  // The page texture samples as sprites expect: clamped at its edges.
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(gfx_->GetTextureId(tiles)));
  GLint wrap = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
  EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
}

TEST_F(ParticleDrawTest, TwoTilesNeedMultitexturing) {
  window_.reset();
  gfx_.reset();
  Open({kSide, kSide}, {kSide, kSide}, [](TGraphicsOGL& gfx) { gfx.Features().Hide("GL_ARB_multitexture"); });
  auto emitter = MakeEmitter({eParticleTileBlend, 0, {128, 128, 0}, 16, 0xFFFFFF, [](TParticleSettings& s) {
                                s.tilesX = 2;
                              }});
  bool drawn = true;
  const auto pixels = DrawOne(*emitter, RedGreenTiles(), &drawn);
  EXPECT_FALSE(drawn);
  EXPECT_THAT(At(pixels, 128, 128), IsColour(kBackground));
}
