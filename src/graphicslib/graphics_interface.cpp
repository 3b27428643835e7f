// Construction of the renderer's shared state: the memory blocks pictures and
// light maps are decoded into, and the statistics forwarding.
#include "graphicslib/graphics_interface.h"

#include "graphicslib/graphics_statistics.h"
#include "graphicslib/preload_queue.h"
#include "graphicslib/sprite_cache.h"
#include "graphicslib/sprite_texture.h"

namespace {
constexpr int kDefaultTextureMemoryKB = 40000;
constexpr int kDefaultPreloadBlockKB = 16384;
// Room for the largest light map a scene may have: 2560 x 1600 RGB.
constexpr int64_t kLightMapBytes = 2560 * 1600 * 3;
}  // namespace

TGraphicsInterface::TGraphicsInterface(int textureMemoryKB, int preloadThreads, int preloadBlockKB,
                                       TGraphicsStatistics* statistics)
    : statistics_(statistics),
      spriteCache_(std::make_unique<TSpriteCache>(*this)),
      preloadQueue_(std::make_unique<TPreloadQueue>()) {
  BeginMemoryMeasure("Texture Memory");
  textureMemory_.Allocate(TMemoryBlock::BytesFromKB(textureMemoryKB, kDefaultTextureMemoryKB), "Texture Memory");
  EndMemoryMeasure();

  BeginMemoryMeasure("Light Map Block");
  lightMapBlock_.Allocate(kLightMapBytes, "Light Map Block");
  EndMemoryMeasure();

  // Pictures load on the main thread at their first draw: no preloader runs,
  // so the measured phase of the first preloader's block stays empty; the
  // memory chart still lists it.
  BeginMemoryMeasure("Preloader Block 0");
  preloadQueue_->StartThreads(0, TMemoryBlock::BytesFromKB(preloadBlockKB, kDefaultPreloadBlockKB));
  EndMemoryMeasure();
}

TGraphicsInterface::~TGraphicsInterface() = default;

void TGraphicsInterface::AddMemoryEntry(int64_t bytes, const char* label) {
  if (statistics_) statistics_->AddMemoryEntry(bytes, label);
}
void TGraphicsInterface::BeginMemoryMeasure(const char* label) {
  if (statistics_) statistics_->BeginMemoryMeasure(label);
}
void TGraphicsInterface::EndMemoryMeasure() {
  if (statistics_) statistics_->EndMemoryMeasure();
}
void TGraphicsInterface::BeginFrameTiming(int phase) {
  if (statistics_) statistics_->BeginFrameTiming(phase);
}
void TGraphicsInterface::EndFrameTiming(int phase) {
  if (statistics_) statistics_->EndFrameTiming(phase);
}

uint8_t* TGraphicsInterface::UploadBuffer(size_t bytes) {
  if (uploadBuffer_.size() < bytes) {
    const bool first = uploadBuffer_.empty();
    uploadBuffer_.resize(bytes);
    if (first) AddMemoryEntry(static_cast<int64_t>(bytes), "Texture Memory");
  }
  return uploadBuffer_.data();
}
