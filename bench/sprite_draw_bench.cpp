// Sprites per second through the renderer against a raw OpenGL loop drawing
// the same quads in the same frames: 10,000 translucent 32x32 sprites per
// frame from one texture page, swap interval 0. Both loops share the frame
// handling (framebuffer, letterbox copy, swap), so the ratio shows the cost
// of the sprite path alone.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "benchRenderer.h"
#include "frameRate.h"
#include "graphicslib/graphicsOGL.h"
#include "graphicslib/sprite_texture.h"
#include "testsupport/gl_test_window.h"

namespace {
// Also passed to TimeFrames as the item count, so its rate is sprites per second.
constexpr int kSpritesPerFrame = 10000;
constexpr int kSpriteSide = 32;
// Sprite i uses texture i % 64; all 64 must sit on page 0 for the raw path, which binds a single
// texture.
constexpr int kDistinctSprites = 64;
constexpr int kGameWidth = 1024;
constexpr int kGameHeight = 768;

struct TPlacedSprite {
  TSpriteTexture* texture;
  float x, y;
  float alpha;
};

// One window, renderer and set of sprites for the whole run.
class TScene {
 public:
  TScene() : window_(kGameWidth, kGameHeight) {
    // Asks for 4096-pixel pages; if this fails, gfx_ is null and ready_ stays false.
    gfx_ = OpenBenchRenderer(window_, 4096);
    if (!gfx_) return;

    // Soft discs of different colours: alpha falls off toward the rim.
    for (int i = 0; i < kDistinctSprites; ++i) {
      std::vector<uint8_t> pixels(kSpriteSide * kSpriteSide * 4);
      for (int y = 0; y < kSpriteSide; ++y)
        for (int x = 0; x < kSpriteSide; ++x) {
          // The centre at 15.5 makes the disc symmetric across 32 pixels; edge is 1 at the centre
          // and 0 at radius 16, so a corner pixel, about 21.9 away, clamps to 0.
          const float dx = x - 15.5f, dy = y - 15.5f;
          const float edge = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy) / 16.0f, 0.0f, 1.0f);
          uint8_t* p = &pixels[(y * kSpriteSide + x) * 4];
          // Red varies per texture (0 to 252), and green and blue rise with x and y (0 to 248).
          p[0] = static_cast<uint8_t>(i * 4), p[1] = static_cast<uint8_t>(x * 8), p[2] = static_cast<uint8_t>(y * 8);
          p[3] = static_cast<uint8_t>(edge * 255 + 0.5f) | 1;  // never fully transparent: nothing is trimmed
        }
      TSpriteTexture* texture = nullptr;
      // Stopping here leaves ready_ false, so both benchmarks skip.
      if (!gfx_->CreateSpriteTexture(texture, pixels.data(), kSpriteSide, kSpriteSide, 4, kSpriteSide * 4, false))
        return;
      textures_.push_back(texture);
    }
    std::mt19937 random(7);
    // Ranges keep every sprite wholly inside the game area.
    std::uniform_real_distribution<float> px(0, kGameWidth - kSpriteSide), py(0, kGameHeight - kSpriteSide);
    std::uniform_real_distribution<float> alpha(0.3f, 1.0f);
    for (int i = 0; i < kSpritesPerFrame; ++i)
      placed_.push_back({textures_[i % kDistinctSprites], px(random), py(random), alpha(random)});
    BuildRawQuads();
    ready_ = true;
  }
  // If the renderer failed to open, textures_ is empty, so gfx_ is not used.
  ~TScene() {
    for (TSpriteTexture* texture : textures_) gfx_->ReleaseSpriteTexture(texture);
  }

  bool Ready() const { return ready_; }
  // The raw path binds only textures_[0]'s texture and takes each sprite's coordinates from its
  // one part, so every texture must be one part on page 0.
  bool OnePage() const {
    for (TSpriteTexture* texture : textures_)
      if (texture->Parts().size() != 1 || texture->Parts()[0].pageIndex != 0) return false;
    return true;
  }

  void DrawFrameThroughRenderer() {
    gfx_->BeginFrame();
    for (const TPlacedSprite& s : placed_)
      gfx_->DrawSprite(s.texture, {0, 0, kSpriteSide, kSpriteSide},
                       {s.x, s.y, static_cast<float>(kSpriteSide), static_cast<float>(kSpriteSide)}, s.alpha, false,
                       0xFFFFFF, -1);
    gfx_->EndFrame(true);
  }

  // The same quads as one client-array draw: what a hand-written loop would do.
  void DrawFrameRaw() {
    gfx_->BeginFrame();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(gfx_->GetTextureId(textures_[0])));
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices_.data());
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords_.data());
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, colours_.data());
    // Two floats per vertex and four vertices per quad: 10,000 sprites make 40,000 vertices.
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(vertices_.size() / 2));
    // The quads go into the same frame, letterbox copy and swap as the renderer's path.
    gfx_->EndFrame(true);
    // Leave the state as the renderer's cache believes it to be.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }

 private:
  // Built once. A part at (64,32) on a 4096 page gives u0 0.015625, v0 0.0078125 and u1 0.0234375;
  // corners run top-left, top-right, bottom-right, bottom-left.
  void BuildRawQuads() {
    const float page = static_cast<float>(gfx_->GetTexturePageSize());
    for (const TPlacedSprite& s : placed_) {
      const TTexturePart& part = s.texture->Parts().front();
      const float u0 = part.pageX / page, v0 = part.pageY / page;
      const float u1 = (part.pageX + kSpriteSide) / page, v1 = (part.pageY + kSpriteSide) / page;
      const float x1 = s.x + kSpriteSide, y1 = s.y + kSpriteSide;
      vertices_.insert(vertices_.end(), {s.x, s.y, x1, s.y, x1, y1, s.x, y1});
      texCoords_.insert(texCoords_.end(), {u0, v0, u1, v0, u1, v1, u0, v1});
      // Truncates, so an alpha of 0.3 becomes 76.
      const uint8_t a = static_cast<uint8_t>(s.alpha * 255);
      for (int corner = 0; corner < 4; ++corner) colours_.insert(colours_.end(), {255, 255, 255, a});
    }
  }

  TGLTestWindow window_;
  std::unique_ptr<TGraphicsOGL> gfx_;
  std::vector<TSpriteTexture*> textures_;
  std::vector<TPlacedSprite> placed_;
  std::vector<float> vertices_;
  std::vector<float> texCoords_;
  std::vector<uint8_t> colours_;
  bool ready_ = false;
};

TScene& Scene() {
  static TScene scene;
  return scene;
}

double rendererRate = 0;
double rawRate = 0;

template <typename Draw>
void RunFrames(benchmark::State& state, Draw draw, double& rate) {
  TScene& scene = Scene();
  // Both benchmarks skip rather than time a path that cannot draw the same quads.
  if (!scene.Ready() || !scene.OnePage()) {
    state.SkipWithError("no OpenGL window, or the sprites did not land in one page");
    return;
  }
  rate = TimeFrames(state, [&] { draw(scene); }, kSpritesPerFrame, "sprites/s");
}

void BM_RendererSprites(benchmark::State& state) {
  RunFrames(state, [](TScene& scene) { scene.DrawFrameThroughRenderer(); }, rendererRate);
}
void BM_RawOpenGLQuads(benchmark::State& state) {
  RunFrames(state, [](TScene& scene) { scene.DrawFrameRaw(); }, rawRate);
}

// Real time, because the work is in the GPU and the swap, not on the CPU.
BENCHMARK(BM_RawOpenGLQuads)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_RendererSprites)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // A ratio below 1 means the renderer is slower: 2,000,000 against 4,000,000 prints 0.50.
  if (rawRate > 0 && rendererRate > 0)
    std::printf("Renderer %.0f sprites/s, raw OpenGL %.0f quads/s, ratio %.2f\n", rendererRate, rawRate,
                rendererRate / rawRate);
  benchmark::Shutdown();
  return 0;
}
