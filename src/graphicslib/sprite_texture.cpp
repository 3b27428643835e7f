// Construction, destruction and the process-wide registry of sprite textures.
#include "graphicslib/sprite_texture.h"

#include <algorithm>

#include "graphicslib/hit_mask.h"

namespace {
std::vector<TSpriteTexture*>& Registry() {
  static std::vector<TSpriteTexture*> textures;
  return textures;
}
}  // namespace

TSpriteTexture::TSpriteTexture(int width, int height) : width_(width), height_(height) {
  Registry().push_back(this);
}

TSpriteTexture::~TSpriteTexture() {
  auto& textures = Registry();
  if (auto it = std::find(textures.begin(), textures.end(), this); it != textures.end()) textures.erase(it);
}

void TSpriteTexture::SetHitMask(std::unique_ptr<THitMask> mask) { hitMask_ = std::move(mask); }

const std::vector<TSpriteTexture*>& TSpriteTexture::AllTextures() { return Registry(); }
