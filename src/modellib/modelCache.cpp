// The model cache: loading and reading each model file once (a file that
// fails is not tried again; one that ran out of time is, once), handing out
// and taking back its animations, unloading models nobody uses.
#include "modellib/modelCache.h"

#include <algorithm>

#include "baselib/log.h"
#include "baselib/utf8string.h"
#include "modellib/model.h"
#include "modellib/modelAnimation.h"
#include "modellib/modelImport.h"

namespace {
std::unique_ptr<TModelCache>& Instance() {
  static std::unique_ptr<TModelCache> cache;
  return cache;
}
}  // namespace

TModelCache::TModelCache() : importTimeLimitMs_(TModelImport::kTimeLimitMs) {}

TModelCache* TModelCache::Get() {
  if (!Instance()) Instance().reset(new TModelCache());
  return Instance().get();
}

void TModelCache::Destroy() { Instance().reset(); }

TModelCache::~TModelCache() {
  // Each model deletes its GL objects while the game's context is current.
  models_.clear();
  detached_.clear();
}

bool TModelCache::IsCached(const std::string& modelFile) const { return models_.count(modelFile) != 0; }

Model* TModelCache::FindModel(const std::string& modelFile) const {
  const auto found = models_.find(modelFile);
  return found != models_.end() ? found->second.get() : nullptr;
}

Model* TModelCache::LoadModel(const std::string& modelFile, const TObjectHandle& outfit) {
  if (Model* cached = FindModel(modelFile)) return cached;
  if (failed_.count(modelFile) != 0) return nullptr;  // logged when it failed
  // Without the renderer nothing is tried: that failure would say nothing
  // about the file, and the renderer may be there at the next request.
  if (!Model::HasRenderer()) {
    if (!saidNoRenderer_) LOG_WARN("Model \"%s\" cannot be loaded: there is no OpenGL renderer.", modelFile.c_str());
    saidNoRenderer_ = true;
    return nullptr;
  }
  const bool failedForNowBefore = failingForNow_.count(modelFile) != 0;
  auto model = std::make_unique<Model>(importTimeLimitMs_);
  if (!model->Load(modelFile, outfit, !failedForNowBefore)) {
    failingForNow_.erase(modelFile);
    if (!model->LoadFailedForNow()) {
      failed_.insert(modelFile);
    } else if (failedForNowBefore) {
      // Every try may hold the game up for the importer's whole time limit:
      // a file that runs out of time twice in a row is taken as too slow
      // to import, whatever the machine was doing.
      failed_.insert(modelFile);
      LOG_WARN("Model \"%s\" ran out of time again: it is not tried again.", modelFile.c_str());
    } else {
      failingForNow_.insert(modelFile);
      LOG_MSG("Model \"%s\" is tried again when it is next asked for.", modelFile.c_str());
    }
    return nullptr;
  }
  failingForNow_.erase(modelFile);
  Model* loaded = model.get();
  models_.emplace(modelFile, std::move(model));
  return loaded;
}

void TModelCache::SetTextureList(Model* model, const std::vector<std::filesystem::path>& textures) {
  if (!model) return;
  std::vector<TUtf8String> paths;
  paths.reserve(textures.size());
  for (const auto& texture : textures) paths.emplace_back(texture.generic_string());
  model->SetTextureList(paths);
}

bool TModelCache::ReadModel(const std::string& modelFile) {
  Model* model = FindModel(modelFile);
  if (!model || model->IsRead()) return false;
  if (model->Read()) return true;
  UnloadModel(modelFile);
  // A read that failed for want of the renderer is tried again by the next
  // load; every other failed read stays so for the run.
  if (Model::HasRenderer()) failed_.insert(modelFile);
  return false;
}

TModelAnimation* TModelCache::CreateAnimation(const std::string& modelFile, int animationIndex) {
  Model* model = FindModel(modelFile);
  return model ? model->CreateAnimationObject(animationIndex) : nullptr;
}

void TModelCache::ReleaseAnimation(TModelAnimation* animation) {
  if (!animation) return;
  // The object is looked for rather than asked for its model: a holder may
  // give back an object whose model went long ago.
  const auto loose = std::find_if(detached_.begin(), detached_.end(),
                                  [animation](const auto& held) { return held.get() == animation; });
  if (loose != detached_.end()) {
    if ((*loose)->ReleaseUse() <= 0) detached_.erase(loose);
    return;
  }
  for (auto& [file, model] : models_) {
    if (!model->ListsAnimationObject(animation)) continue;
    if (model->ReleaseAnimationObject(animation) == 0) {
      const std::string key = file;  // the entry and its key go in the unload
      UnloadModel(key);
    }
    return;
  }
}

void TModelCache::UnloadModel(const std::string& modelFile) {
  const auto found = models_.find(modelFile);
  if (found == models_.end()) return;
  for (auto& held : found->second->DetachAnimationObjects()) detached_.push_back(std::move(held));
  models_.erase(found);
}
