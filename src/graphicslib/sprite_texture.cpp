// Construction, destruction and the process-wide registry of sprite textures.
#include "graphicslib/sprite_texture.h"

#include "graphicslib/hit_mask.h"

namespace {
// The list is a function-local static, so it is built on the first call. This is also the case
// when a texture is constructed during static initialisation.
std::list<TSpriteTexture*>& Registry() {
  static std::list<TSpriteTexture*> textures;
  return textures;
}
}  // namespace

TSpriteTexture::TSpriteTexture(int width, int height)
    : width_(width), height_(height), registryEntry_(Registry().insert(Registry().end(), this)) {}

TSpriteTexture::~TSpriteTexture() { Registry().erase(registryEntry_); }

void TSpriteTexture::SetHitMask(std::unique_ptr<THitMask> mask) { hitMask_ = std::move(mask); }

const std::list<TSpriteTexture*>& TSpriteTexture::AllTextures() { return Registry(); }
