// TModelCache: the process-wide cache of imported 3-D models, keyed by the
// model file name (exact, case-sensitive), and the hand-out of their model
// animations to the game's animations. An animation whose outfit names a
// model asks the cache for the model and for a TModelAnimation of one of its
// animation indices, and gives it back when it goes.
//
// Until model import is built, the cache holds nothing: every load answers
// that it failed, so such animations show no frames and draw nothing.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

class Model;
class TModelAnimation;
class TObjectHandle;

class TModelCache {
 public:
  // The cache, made empty on the first call (again after Destroy).
  static TModelCache* Get();
  // Destroys every cached model, then the cache.
  static void Destroy();

  ~TModelCache();
  TModelCache(const TModelCache&) = delete;
  TModelCache& operator=(const TModelCache&) = delete;

  bool IsCached(const std::string& modelFile) const;
  // The cached model of the file, else a newly loaded one (the outfit gives
  // its settings); null when loading fails, leaving no entry.
  Model* LoadModel(const std::string& modelFile, const TObjectHandle& outfit);
  // Hands a freshly loaded model the outfit's texture list.
  void SetTextureList(Model* model, const std::vector<std::filesystem::path>& textures);
  // Reads the cached model's data once; true only for the call that read it.
  // A failed read unloads the model.
  bool ReadModel(const std::string& modelFile);
  // A model animation of a cached model; null when the file is not cached.
  TModelAnimation* CreateAnimation(const std::string& modelFile, int animationIndex);
  // Gives an animation back; the model goes when nothing uses it any more.
  void ReleaseAnimation(TModelAnimation* animation);
  void UnloadModel(const std::string& modelFile);

 private:
  TModelCache() = default;
};
