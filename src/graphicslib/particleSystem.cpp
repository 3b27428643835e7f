// Emitters, pictures, camera and screen size of a particle system.
#include "graphicslib/particleSystem.h"

#include <cmath>

#include "graphicslib/particleEmitter.h"
#include "graphicslib/picture.h"

TParticleSystem::TParticleSystem() = default;

TParticleSystem::~TParticleSystem() { Clear(); }

void TParticleSystem::Clear() {
  emitters_.clear();
  pictures_.clear();
}

void TParticleSystem::AddEmitter(std::unique_ptr<TParticleEmitter> emitter, std::unique_ptr<TPictureIO> picture) {
  // A null emitter returns before either vector grows, so emitters_ and pictures_ stay the same
  // length and picture i belongs to emitter i; the picture itself may be null.
  if (!emitter) return;
  emitter->SetDrawZoom(drawZoom_);
  // Before a screen height is known the emitter keeps its own scale; SetScreenSize sets it later.
  if (screenSize_.y > 0) emitter->SetScale(GetScale());
  emitters_.push_back(std::move(emitter));
  pictures_.push_back(std::move(picture));
}

void TParticleSystem::AddEmitter(std::unique_ptr<TParticleEmitter> emitter) { AddEmitter(std::move(emitter), {}); }

bool TParticleSystem::Update() {
  bool all = true;
  // The emitter's call is evaluated first, so a false result does not stop the later emitters from
  // updating.
  for (const auto& emitter : emitters_) all = emitter->Update() && all;
  return all;
}

float TParticleSystem::GetScale() const {
  // The camera sees 2 x distance x zoom world units of height in the plane
  // of the particles; that height spans the screen.
  return screenSize_.y > 0 ? cameraPosition_.z * -2.0f * zoom_ / screenSize_.y : 0.0f;
}

void TParticleSystem::SetScreenSize(int width, int height) {
  screenSize_ = {static_cast<float>(width), static_cast<float>(height), 0};
  const float scale = GetScale();
  for (const auto& emitter : emitters_) emitter->SetScale(scale);
}

void TParticleSystem::SetDrawZoom(float zoom) {
  drawZoom_ = zoom;
  for (const auto& emitter : emitters_) emitter->SetDrawZoom(zoom);
}

void TParticleSystem::SetCamera(float cameraZ, float zoom) {
  // NaN, infinite, zero or positive z and a non-positive zoom fall back to the defaults, keeping
  // GetScale's result positive.
  cameraPosition_.z = std::isfinite(cameraZ) && cameraZ < 0 ? cameraZ : kDefaultCameraZ;
  zoom_ = std::isfinite(zoom) && zoom > 0 ? zoom : kDefaultZoom;
}

TParticleEmitter* TParticleSystem::GetEmitter(size_t index) const {
  return index < emitters_.size() ? emitters_[index].get() : nullptr;
}

TPictureIO* TParticleSystem::GetPicture(size_t index) const {
  return index < pictures_.size() ? pictures_[index].get() : nullptr;
}
