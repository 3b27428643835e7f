// The model cache without model import: nothing loads, so nothing is ever
// cached and no model animation is handed out.
#include "modellib/modelCache.h"

#include <memory>

#include "baselib/log.h"
#include "modellib/modelAnimation.h"

namespace {
std::unique_ptr<TModelCache>& Instance() {
  static std::unique_ptr<TModelCache> cache;
  return cache;
}
}  // namespace

TModelCache* TModelCache::Get() {
  if (!Instance()) Instance().reset(new TModelCache());
  return Instance().get();
}

void TModelCache::Destroy() { Instance().reset(); }

TModelCache::~TModelCache() = default;

bool TModelCache::IsCached(const std::string&) const { return false; }

Model* TModelCache::LoadModel(const std::string& modelFile, const TObjectHandle&) {
  LOG_WARN("Cannot load the model \"%s\": this player has no 3-D model import", modelFile.c_str());
  return nullptr;
}

void TModelCache::SetTextureList(Model*, const std::vector<std::filesystem::path>&) {}

bool TModelCache::ReadModel(const std::string&) { return false; }

TModelAnimation* TModelCache::CreateAnimation(const std::string&, int) { return nullptr; }

void TModelCache::ReleaseAnimation(TModelAnimation*) {}

void TModelCache::UnloadModel(const std::string&) {}
