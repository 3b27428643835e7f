// The sprite cache: entries by key, insertion order, eviction and statistics.
#include "graphicslib/sprite_cache.h"

#include <algorithm>
#include <cctype>

#include "baselib/log.h"
#include "graphicslib/graphics_interface.h"
#include "graphicslib/sprite_texture.h"

namespace {
constexpr int kMinCacheMB = 20;
constexpr int kMaxCacheMB = 500;
constexpr int kMinTargetMB = 10;

// Add retains once, so a count of exactly 1 means only the cache still holds the texture. A null
// texture counts as not idle.
bool IsIdle(const TSpriteTexture* texture) { return texture && texture->GetRefCount() == 1; }
}  // namespace

// Characters are cast to unsigned char before tolower so that bytes above 127 are not passed as
// negative values. "Foo.png" and "foo.png" compare equal, so the map keeps one of them.
bool TSpriteCache::TNoCaseLess::operator()(const std::string& a, const std::string& b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

TSpriteCache::~TSpriteCache() {
  for (auto& [key, entry] : entries_) delete entry.texture;
}

void TSpriteCache::Add(const std::string& key, TSpriteTexture* texture) {
  // The duplicate check uses the case-blind map, so adding "A.png" after "a.png" neither retains
  // the texture nor changes the sizes.
  if (!texture || entries_.count(key)) return;
  // Textures start with a count of 1, so a texture still held by one picture has a count of 2
  // after Add.
  texture->Retain();
  auto [it, inserted] = entries_.emplace(key, TEntry{texture, {}});
  order_.push_front(it);
  // The entry stores its own list position, so removing it never searches order_. std::list
  // iterators stay valid while other elements are inserted or erased.
  it->second.order = order_.begin();
  totalSize_ += texture->GetSize();
}

TSpriteTexture* TSpriteCache::Find(const std::string& key) const {
  auto it = entries_.find(key);
  // find matches case-blind; the exact comparison makes Find("Foo") return null when the stored
  // key is "foo". The count is not raised here.
  return it != entries_.end() && it->first == key ? it->second.texture : nullptr;
}

bool TSpriteCache::ReleaseByKey(const std::string& key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return false;
  Remove(it);
  return true;
}

void TSpriteCache::Erase(TMap::iterator entry) {
  order_.erase(entry->second.order);
  entries_.erase(entry);
}

void TSpriteCache::Remove(TMap::iterator entry) {
  if (TSpriteTexture* texture = entry->second.texture) {
    totalSize_ -= texture->GetSize();
    // This drops the cache's reference. The renderer frees the page areas and deletes the texture
    // only when no other holder is left; otherwise the texture lives on with its remaining
    // holders.
    texture->Release();
    if (texture->GetRefCount() <= 0) renderer_.ReleaseSpriteTexture(texture);
  }
  Erase(entry);
}

void TSpriteCache::SetCacheSize(int sizeMB) {
  if (sizeMB < kMinCacheMB) {
    LOG_WARN("Invalid cache size. Cache size set to minimum size of 20 MB.");
    sizeMB = kMinCacheMB;
  } else if (sizeMB > kMaxCacheMB) {
    LOG_WARN("Invalid cache size. Cache size set to maximum size of 500 MB.");
    sizeMB = kMaxCacheMB;
  }
  // Example: sizeMB 100 gives a limit of 104857600 bytes and a target of 90 MiB. The fraction is
  // truncated, so 25 gives 22 MiB.
  limit_ = static_cast<int64_t>(sizeMB) << 20;
  target_ = static_cast<int64_t>(std::max(kMinTargetMB, static_cast<int>(sizeMB * 0.9))) << 20;
}

void TSpriteCache::UpdateCache() {
  int64_t idle = GetUnusedSize();
  // Nothing is freed until the idle total passes the limit, and then a pass goes down to the lower
  // target. Between the two thresholds a call does nothing.
  if (idle <= limit_ || entries_.empty()) return;
  // The walk goes from the back of order_, which holds the oldest entries, and stops once the idle
  // total is at or below the target.
  for (auto it = order_.end(); it != order_.begin() && idle > target_;) {
    --it;
    const TMap::iterator entry = *it;
    TSpriteTexture* texture = entry->second.texture;
    if (!texture) {
      LOG_WARN("Cache contains empty entry!");
    } else if (IsIdle(texture)) {
      totalSize_ -= texture->GetSize();
      idle -= texture->GetSize();
      // The texture is destroyed outright, so its count is not lowered first.
      renderer_.ReleaseSpriteTexture(texture);
    } else {
      // A texture still in use keeps its place; the next --it moves on to the next newer entry.
      continue;
    }
    // erase returns the element after the removed one, so the next --it lands on the next newer
    // entry.
    it = order_.erase(it);
    entries_.erase(entry);
  }
}

void TSpriteCache::Clear() {
  // Every texture is released whatever its count. This is unlike UpdateCache, which frees idle
  // ones only.
  if (!entries_.empty()) renderer_.ResetTexturePages();
  for (auto& [key, entry] : entries_) renderer_.ReleaseSpriteTexture(entry.texture);
  entries_.clear();
  order_.clear();
  totalSize_ = 0;
}

int64_t TSpriteCache::GetUnusedSize() const {
  int64_t bytes = 0;
  for (const auto& [key, entry] : entries_)
    if (IsIdle(entry.texture)) bytes += entry.texture->GetSize();
  return bytes;
}

int64_t TSpriteCache::GetUsedSize() const {
  int64_t bytes = 0;
  for (const auto& [key, entry] : entries_)
    if (entry.texture && entry.texture->GetRefCount() > 1) bytes += entry.texture->GetSize();
  return bytes;
}

void TSpriteCache::AppendEntries(std::vector<std::string>& lines, bool idle) const {
  for (const TMap::iterator& entry : order_) {
    const TSpriteTexture* texture = entry->second.texture;
    if (!texture || IsIdle(texture) != idle) continue;
    // Sizes are truncated to whole KB: 1536 bytes shows as 1 KB.
    lines.push_back(entry->first + " (" + std::to_string(texture->GetSize() >> 10) + " KB)");
  }
}

void TSpriteCache::GetStatistics(std::vector<std::string>& lines) const {
  const int64_t idle = GetUnusedSize();
  lines.push_back("Total number of sprites in cache: " + std::to_string(entries_.size()));
  lines.emplace_back();
  lines.push_back("Sprites which are not used anymore but still in cache:");
  // Free is the limit minus the idle total. It goes negative when the idle total has passed the
  // limit and UpdateCache has not run yet.
  lines.push_back("Used: " + std::to_string(idle >> 10) + " KB, Free: " + std::to_string((limit_ - idle) >> 10) +
                  " KB");
  AppendEntries(lines, true);
  lines.emplace_back();
  lines.push_back("Sprites which are currently used:");
  AppendEntries(lines, false);
}
