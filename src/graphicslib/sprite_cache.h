// Keeps uploaded sprite textures alive after the pictures that loaded them
// let go, so a picture shown again is taken from texture memory instead of
// being read and decoded again. Textures only the cache still holds are idle;
// when their total grows past the limit the oldest idle ones are freed until
// the total is down to the target. Textures in use are never freed here.
// Main thread only.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

class TGraphicsInterface;
class TSpriteTexture;

class TSpriteCache {
 public:
  static constexpr int64_t kDefaultLimit = 40LL << 20;
  static constexpr int64_t kDefaultTarget = 30LL << 20;

  explicit TSpriteCache(TGraphicsInterface& renderer) : renderer_(renderer) {}
  // The renderer clears the cache while it can still free page areas; what
  // is left here is only deleted.
  ~TSpriteCache();
  TSpriteCache(const TSpriteCache&) = delete;
  TSpriteCache& operator=(const TSpriteCache&) = delete;

  // Adds an entry holding one reference to the texture; a key already there
  // (ignoring case) leaves everything as it was.
  void Add(const std::string& key, TSpriteTexture* texture);
  // The texture of the entry whose key equals this one exactly, or null. The
  // caller retains it when it takes it.
  TSpriteTexture* Find(const std::string& key) const;
  // Removes the entry whose key equals this one ignoring case.
  bool ReleaseByKey(const std::string& key);

  // Limit = sizeMB MiB and target = 90 % of it, sizeMB clamped to 20..500.
  void SetCacheSize(int sizeMB);
  // Frees idle textures, oldest first, when their total exceeds the limit.
  void UpdateCache();
  // Frees every texture whatever its count and resets the texture pages.
  void Clear();

  int GetCount() const { return static_cast<int>(entries_.size()); }
  int64_t GetUnusedSize() const;
  int64_t GetUsedSize() const;
  int64_t GetTotalSize() const { return totalSize_; }
  int64_t GetLimit() const { return limit_; }
  int64_t GetTarget() const { return target_; }
  void GetStatistics(std::vector<std::string>& lines) const;

 private:
  // Orders keys ignoring ASCII case, so keys that differ only in case share
  // one entry.
  struct TNoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  struct TEntry;
  using TMap = std::map<std::string, TEntry, TNoCaseLess>;
  // Newest at the front, so eviction walks from the back.
  using TOrder = std::list<TMap::iterator>;
  struct TEntry {
    TSpriteTexture* texture = nullptr;
    TOrder::iterator order;
  };

  void Remove(TMap::iterator entry);
  void Erase(TMap::iterator entry);
  void AppendEntries(std::vector<std::string>& lines, bool idle) const;

  TGraphicsInterface& renderer_;
  TMap entries_;
  TOrder order_;
  int64_t totalSize_ = 0;
  int64_t limit_ = kDefaultLimit;
  int64_t target_ = kDefaultTarget;
};
