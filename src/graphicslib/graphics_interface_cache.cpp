// The renderer's forwarders to the sprite cache it owns.
#include "graphicslib/graphics_interface.h"
#include "graphicslib/sprite_cache.h"

// Each forwarder dereferences spriteCache_ without a check; the constructor creates it, so it
// exists before any of these can be called.
TSpriteTexture* TGraphicsInterface::FindCachedSprite(const std::string& key) const { return spriteCache_->Find(key); }

void TGraphicsInterface::AddCachedSprite(const std::string& key, TSpriteTexture* texture) {
  spriteCache_->Add(key, texture);
}

// Returns the cache's own answer for the key, which is matched ignoring case, as an add is.
bool TGraphicsInterface::ReleaseCachedSprite(const std::string& key) { return spriteCache_->ReleaseByKey(key); }

void TGraphicsInterface::ClearSpriteCache() { spriteCache_->Clear(); }

int TGraphicsInterface::GetSpriteCacheCount() const { return spriteCache_->GetCount(); }

// The cache fills the lines itself; nothing is added here.
void TGraphicsInterface::GetSpriteCacheStatistics(std::vector<std::string>& lines) const {
  spriteCache_->GetStatistics(lines);
}
