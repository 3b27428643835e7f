// Particles per second for 20 emitters of 1,000 live particles each: one
// simulation tick of the whole system, one frame of particle drawing, and,
// in the same run and window, one frame drawing the same quads (same
// texture tiles, places and sizes) as plain sprites. Half the emitters blend
// by alpha and keep their particles sorted by depth, half are additive.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "benchRenderer.h"
#include "frameRate.h"
#include "graphicslib/graphicsOGL.h"
#include "graphicslib/particleEmitter.h"
#include "graphicslib/particleRandom.h"
#include "graphicslib/particleSystem.h"
#include "graphicslib/sprite_texture.h"
#include "testsupport/gl_test_window.h"

namespace {
constexpr int kEmitters = 20;
constexpr int kParticlesPerEmitter = 1000;
constexpr int kParticles = kEmitters * kParticlesPerEmitter;
constexpr int kGameWidth = 1024;
constexpr int kGameHeight = 768;
constexpr int kTextureSide = 64;  // 2 x 2 tiles of 32 x 32

// One quad as a sprite: the tile's source rectangle and where it lands.
struct TSpriteQuad {
  TRect source;
  TRectF dest;
  int tint;
};

class TParticleScene {
 public:
  // The window is opened first as a member; each later step returns early on failure, which leaves
  // ready_ false so Ready reports the scene as unusable.
  TParticleScene() : window_(kGameWidth, kGameHeight) {
    gfx_ = OpenBenchRenderer(window_, 4096);
    if (!gfx_) return;

    // Four soft discs in a 2 x 2 sheet.
    std::vector<uint8_t> pixels(kTextureSide * kTextureSide * 4);
    for (int y = 0; y < kTextureSide; ++y)
      for (int x = 0; x < kTextureSide; ++x) {
        // Each 32 x 32 tile holds the same disc: x % 32 and y % 32 give the place inside the tile,
        // and 15.5 puts the centre between pixels 15 and 16.
        const float dx = static_cast<float>(x % 32) - 15.5f, dy = static_cast<float>(y % 32) - 15.5f;
        // Alpha falls linearly from the centre to zero at radius 16. Pixel (15, 15) lies 0.71 away
        // and gets about 0.96; a tile corner lies 21.9 away and is clamped to 0.
        const float edge = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy) / 16.0f, 0.0f, 1.0f);
        uint8_t* p = &pixels[(y * kTextureSide + x) * 4];
        // Red follows the tile column and green the tile row, so the four tiles differ in colour
        // but share one alpha shape.
        p[0] = x < 32 ? 255 : 120, p[1] = y < 32 ? 200 : 90, p[2] = 60;
        p[3] = static_cast<uint8_t>(edge * 255);
      }
    // Four bytes a pixel and a row stride of 64 x 4 = 256 bytes. If the upload fails, texture_
    // stays null and the destructor releases nothing.
    if (!gfx_->CreateSpriteTexture(texture_, pixels.data(), kTextureSide, kTextureSide, 4, kTextureSide * 4, true))
      return;

    // A fixed seed gives every run the same places, sizes and tints, so rates from different runs
    // compare.
    SeedRandom(7);
    system_.SetScreenSize(kGameWidth, kGameHeight);
    for (int i = 0; i < kEmitters; ++i) {
      TParticleSettings s;
      s.emissionRate = 25;
      s.minLife = s.maxLife = 40;  // 25 a tick for 40 ticks: 1,000 alive
      s.minSpeed = 0.005f;
      s.maxSpeed = 0.03f;
      s.minSize = 0.02f;
      s.maxSize = 0.06f;
      s.minColour = 0x404040;
      s.maxColour = 0xFFFFFF;
      s.colourStages = 2;
      s.stageColours = {0x2080FF, 0x000000, 0, 0};
      for (int k = 0; k < kParticleCurveSamples; ++k) {
        // The first colour stage rises linearly with the sample index. The second is zero up to
        // sample 70, then rises 1/29 a sample, so at sample 85 it stands at 15/29, about 0.52.
        s.stageCurves[0][k] = static_cast<float>(k) / 99;
        s.stageCurves[1][k] = k > 70 ? static_cast<float>(k - 70) / 29 : 0;
        // Particles grow over their life; at sample 50 the size is doubled.
        s.sizeCurve[k] = 1 + static_cast<float>(k) / 50;
      }
      s.tilesX = s.tilesY = 2;
      s.materialMode = i % 2 == 0 ? 0 : 1;
      s.forceKind = eForceConstant;
      s.forceVector = {0, -0.002f, 0};
      s.velocityBlend = 0.98f;
      auto emitter = std::make_unique<TParticleEmitter>();
      emitter->SetSettings(s);
      // Five columns 220 pixels apart and four rows 170 apart. Emitter 7 sits at column 2, row 1,
      // so x = 60 + 440 = 500 and y = 120 + 170 = 290.
      const float x = 60.0f + static_cast<float>(i % 5) * 220, y = 120.0f + static_cast<float>(i / 5) * 170;
      emitter->SetBoxEmitter({x - 40, y - 10, -20}, {x + 40, y + 10, 20}, {0, 1, 0}, 1.2f, 1.2f);
      // The cap equals the 1,000 particles the emission settings keep alive.
      emitter->SetMaxParticles(kParticlesPerEmitter, eParticleRandomTile);
      system_.AddEmitter(std::move(emitter));
    }
    system_.SetScreenSize(kGameWidth, kGameHeight);
    // Sixty ticks outlast the 40-tick life, so every emitter reaches its steady count before any
    // measurement.
    for (int tick = 0; tick < 60; ++tick) system_.Update();
    ready_ = true;
  }
  ~TParticleScene() {
    if (texture_) gfx_->ReleaseSpriteTexture(texture_);
  }

  // Needs a finished constructor and exactly kParticles alive. If either fails, all three
  // benchmarks are skipped.
  bool Ready() const { return ready_ && CountAlive() == kParticles; }
  int CountAlive() const {
    int alive = 0;
    for (size_t i = 0; i < system_.GetEmitterCount(); ++i) alive += system_.GetEmitter(i)->GetAlive();
    return alive;
  }
  void Simulate() { system_.Update(); }

  void DrawParticles() {
    gfx_->BeginFrame();
    for (size_t i = 0; i < system_.GetEmitterCount(); ++i)
      gfx_->DrawParticleEmitter(system_.GetEmitter(i), texture_, 0, {0, 0}, {kGameWidth, kGameHeight});
    gfx_->EndFrame(true);
  }

  // The quads of the particles as they stand, in pixels: the plane z = 0
  // maps one world unit to 1 / scale pixels.
  void SnapshotSprites() {
    sprites_.clear();
    for (size_t i = 0; i < system_.GetEmitterCount(); ++i) {
      const TParticleEmitter& e = *system_.GetEmitter(i);
      const float scale = e.GetScale();
      for (int k = 0; k < e.GetAlive(); ++k) {
        const float* p = e.GetParticles() + static_cast<size_t>(k) * e.GetParticleStride();
        // Screen y grows downward while world y is negated here. Dividing by scale turns world
        // units into pixels.
        const float x = p[particleword::kX] / scale, y = -p[particleword::kY] / scale;
        // The size word is used as half the side, so the sprite is a square of side 2 x half
        // centred on the particle.
        const float half = p[particleword::kSize] / scale;
        // Tile indices are stored as floats among the particle words and truncated here. Column 1,
        // row 0 gives the source rectangle {32, 0, 32, 32}.
        const int column = static_cast<int>(p[particleword::kTileColumn]);
        const int row = static_cast<int>(p[particleword::kTileRow]);
        sprites_.push_back({{column * 32, row * 32, 32, 32},
                            {x - half, y - half, 2 * half, 2 * half},
                            e.GetParticleWord(k, particleword::kColour)});
      }
    }
  }
  void DrawSprites() {
    gfx_->BeginFrame();
    for (const TSpriteQuad& q : sprites_) gfx_->DrawSprite(texture_, q.source, q.dest, 1.0f, false, q.tint, -1);
    gfx_->EndFrame(true);
  }

 private:
  TGLTestWindow window_;
  std::unique_ptr<TGraphicsOGL> gfx_;
  TSpriteTexture* texture_ = nullptr;
  TParticleSystem system_;
  std::vector<TSpriteQuad> sprites_;
  bool ready_ = false;
};

// Built on first use and kept for the whole run, so the benchmarks share one window and one
// particle system. The draw benchmarks see the particles as the simulation left them.
TParticleScene& Scene() {
  static TParticleScene scene;
  return scene;
}

// Run fills these and main prints them. A skipped benchmark leaves 0, which main treats as no
// result.
double simulationRate = 0;
double particleDrawRate = 0;
double spriteDrawRate = 0;

// The simulation runs through the same timer: glFinish costs nothing there.
template <typename Step>
void Run(benchmark::State& state, Step step, double& rate, const char* counter) {
  TParticleScene& scene = Scene();
  if (!scene.Ready()) {
    state.SkipWithError("no OpenGL window, or the emitters did not fill up");
    return;
  }
  rate = TimeFrames(state, [&] { step(scene); }, kParticles, counter);
}

void BM_SimulateParticles(benchmark::State& state) {
  Run(state, [](TParticleScene& s) { s.Simulate(); }, simulationRate, "particles/s");
}
void BM_DrawParticles(benchmark::State& state) {
  Run(state, [](TParticleScene& s) { s.DrawParticles(); }, particleDrawRate, "particles/s");
}
void BM_DrawSameQuadsAsSprites(benchmark::State& state) {
  // Taken once, outside the timed loop, so every sprite frame draws the same quads.
  Scene().SnapshotSprites();
  Run(state, [](TParticleScene& s) { s.DrawSprites(); }, spriteDrawRate, "sprites/s");
}

BENCHMARK(BM_SimulateParticles)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_DrawParticles)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_DrawSameQuadsAsSprites)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  if (simulationRate > 0) std::printf("Simulation %.0f particles/s\n", simulationRate);
  // The ratio needs both drawing rates: 4,000,000 particles/s against 2,000,000 sprites/s prints
  // 2.00.
  if (particleDrawRate > 0 && spriteDrawRate > 0)
    std::printf("Particle drawing %.0f particles/s, the same quads as sprites %.0f sprites/s, ratio %.2f\n",
                particleDrawRate, spriteDrawRate, particleDrawRate / spriteDrawRate);
  benchmark::Shutdown();
  return 0;
}
