// Placing and releasing sprites on a busy texture page: about 1,000 small
// sprites of mixed sizes fill one 2048 page, then leave it in random order.
// Reports the time per placement and per release, and, measured in the same
// run, one best-fit search over the full page's free rectangles (the least
// any placement costs), against which both are set as ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "graphicslib/fake_graphics.h"
#include "graphicslib/rect_packer.h"
#include "graphicslib/sprite_texture.h"

namespace {
constexpr int kPageSize = 2048;
constexpr int kSprites = 1000;

// A renderer without OpenGL that also keeps no copy of what it uploads.
class TQuietGraphics : public TFakeGraphics {
 public:
  TQuietGraphics() : TFakeGraphics(kPageSize, 1024) {}

 protected:
  void UploadTextureRegion(const TTexturePage&, int, int, int, int, const uint8_t*) override {}
};

struct TSpriteSet {
  std::vector<std::pair<int, int>> sizes;
  std::vector<std::vector<uint8_t>> pixels;
  std::vector<size_t> releaseOrder;
};

// Mostly small sprites, a few larger ones, all different from their
// neighbours so nothing is trimmed.
const TSpriteSet& Sprites() {
  static const TSpriteSet set = [] {
    TSpriteSet s;
    std::mt19937 random(2048);
    std::uniform_int_distribution<int> small(6, 56), large(57, 120), pick(0, 9);
    for (int i = 0; i < kSprites; ++i) {
      const bool big = pick(random) == 0;
      const int width = big ? large(random) : small(random);
      const int height = big ? large(random) : small(random);
      s.sizes.emplace_back(width, height);
      s.pixels.push_back(PatternPixels(width, height));
    }
    s.releaseOrder.resize(kSprites);
    std::iota(s.releaseOrder.begin(), s.releaseOrder.end(), size_t{0});
    std::shuffle(s.releaseOrder.begin(), s.releaseOrder.end(), random);
    return s;
  }();
  return set;
}

void PlaceAll(TGraphicsInterface& gfx, std::vector<TSpriteTexture*>& textures) {
  const TSpriteSet& set = Sprites();
  textures.assign(kSprites, nullptr);
  for (int i = 0; i < kSprites; ++i) {
    const auto [width, height] = set.sizes[i];
    gfx.CreateSpriteTexture(textures[i], set.pixels[i].data(), width, height, 4, width * 4, false);
  }
}

void ReleaseAll(TGraphicsInterface& gfx, std::vector<TSpriteTexture*>& textures) {
  for (size_t index : Sprites().releaseOrder) gfx.ReleaseSpriteTexture(textures[index]);
}

auto PerSprite() {
  return benchmark::Counter(kSprites, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PlaceSprites(benchmark::State& state) {
  std::vector<TSpriteTexture*> textures;
  size_t freeRects = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto gfx = std::make_unique<TQuietGraphics>();
    state.ResumeTiming();
    PlaceAll(*gfx, textures);
    state.PauseTiming();
    freeRects = gfx->Page(0).packer.FreeRects().size();
    ReleaseAll(*gfx, textures);
    gfx.reset();
    state.ResumeTiming();
  }
  state.counters["per_placement"] = PerSprite();
  state.counters["free_rects_when_full"] = static_cast<double>(freeRects);
}
BENCHMARK(BM_PlaceSprites)->Unit(benchmark::kMillisecond);

void BM_ReleaseSpritesInRandomOrder(benchmark::State& state) {
  std::vector<TSpriteTexture*> textures;
  for (auto _ : state) {
    state.PauseTiming();
    auto gfx = std::make_unique<TQuietGraphics>();
    PlaceAll(*gfx, textures);
    state.ResumeTiming();
    ReleaseAll(*gfx, textures);
    state.PauseTiming();
    gfx.reset();
    state.ResumeTiming();
  }
  state.counters["per_release"] = PerSprite();
}
BENCHMARK(BM_ReleaseSpritesInRandomOrder)->Unit(benchmark::kMillisecond);

// The raw path: one best-fit search over the full page's free list.
void BM_OneSearchOfTheFullPage(benchmark::State& state) {
  TQuietGraphics gfx;
  std::vector<TSpriteTexture*> textures;
  PlaceAll(gfx, textures);
  const TRectPacker& packer = gfx.Page(0).packer;
  int side = 4;
  for (auto _ : state) {
    benchmark::DoNotOptimize(packer.FindPositionBestLongSideFit(side, side));
    side = side % 40 + 4;
  }
  state.counters["free_rects"] = static_cast<double>(packer.FreeRects().size());
  ReleaseAll(gfx, textures);
}
BENCHMARK(BM_OneSearchOfTheFullPage);

}  // namespace

BENCHMARK_MAIN();
