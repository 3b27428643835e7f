// TModelCache: the process-wide cache of imported 3-D models, keyed by the
// model file name (exact, case-sensitive), and the hand-out of their model
// animations to the game's animations. An animation whose outfit names a
// model asks the cache for the model and for a TModelAnimation of one of its
// animation indices, and gives it back when it goes; a model stays loaded
// while any of its animations is held.
//
// The order a game animation follows: IsCached, else LoadModel and
// SetTextureList; CreateAnimation; ReadModel (only the first reader reads);
// per frame TModelAnimation::Update and DrawFrame; ReleaseAnimation when the
// game animation goes; Destroy at the end of the game.
//
// A file whose model fails to load or to read is remembered as failed until
// the cache is destroyed: every later request answers null at once, instead
// of importing the file again (in a child process) and logging the same
// error for each animation that asks. That is for what stays so for the
// run: the file's content, a missing file, what the driver lacks, errors of
// the model's own GL calls (errors other code left pending are cleared
// before a load or a read and fail no model). The cache never remembers a
// failure that came from a missing renderer (a load or a read asked for
// while no OpenGL renderer is there): the next request with the renderer
// loads the file. A load that failed only for now (the importer ran out of
// time on a busy machine) says nothing about the file either: it is tried
// again at the next request. Each try may hold the game up for the
// importer's whole time limit, so a second time-out in a row is remembered
// as a failure.
//
// A model that goes while some of its animations are still held (its read
// failed, or it was unloaded) never frees them under their holders: they are
// cut loose from it, do nothing from then on, and are freed when their last
// holder gives them back (or when the cache is destroyed).
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <set>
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
  // its settings); null when loading fails, leaving no entry, and at once
  // for a file that failed before (not for one that ran out of time once).
  Model* LoadModel(const std::string& modelFile, const TObjectHandle& outfit);
  // Hands a freshly loaded model the outfit's texture list.
  void SetTextureList(Model* model, const std::vector<std::filesystem::path>& textures);
  // Reads the cached model's data once; true only for the call that read it.
  // A failed read unloads the model and counts as a failed load.
  bool ReadModel(const std::string& modelFile);
  // A model animation of a cached model; null when the file is not cached.
  TModelAnimation* CreateAnimation(const std::string& modelFile, int animationIndex);
  // Gives an animation back; the model goes when nothing uses it any more.
  // Null and animations the cache does not know change nothing.
  void ReleaseAnimation(TModelAnimation* animation);
  void UnloadModel(const std::string& modelFile);

  // The cached model of the file, or null.
  Model* FindModel(const std::string& modelFile) const;
  int GetModelCount() const { return static_cast<int>(models_.size()); }
  // Animations cut loose from their models and still held.
  int GetDetachedCount() const { return static_cast<int>(detached_.size()); }

  // The time each later import of a model file may take; the importer's
  // own limit until set (tests set 0, which times every import out). A new
  // cache after Destroy starts with the importer's limit again.
  void SetImportTimeLimitMs(int limitMs) { importTimeLimitMs_ = limitMs; }

 private:
  TModelCache();

  int importTimeLimitMs_;
  std::map<std::string, std::unique_ptr<Model>> models_;
  std::set<std::string> failed_;
  // Files whose last load ran out of time, warned about already.
  std::set<std::string> failingForNow_;
  // Whether a request without the renderer was warned about already.
  bool saidNoRenderer_ = false;
  std::vector<std::unique_ptr<TModelAnimation>> detached_;
};
