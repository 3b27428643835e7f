// Building a particle system from the project, and the fixed-step advance
// and the drawing its owners call every frame.
#include "kscommon/particles/particleSystemGame.h"

#include <memory>

#include "baselib/log.h"
#include "baselib/stopwatch.h"
#include "datastruct/objecthandle.h"
#include "graphicslib/graphics_interface.h"
#include "graphicslib/picture.h"
#include "kscommon/particles/particleEmitterGame.h"
#include "kstables/gameXmlNames.h"

using namespace xmlname;

bool TGParticleSystem::LoadFromObject(const TObjectHandle& container) {
  Clear();
  if (container.IsNull()) return false;
  SetCamera(container.GetFloat(ParticleContainerCameraZPosition), container.GetFloat(ParticleContainerCameraZoom));
  TObjectList particles;
  container.GetLinksSorted(ParticleContainerParticles, particles);
  for (const TObjectHandle& particle : particles) {
    auto emitter = std::make_unique<TGParticleEmitter>();
    emitter->SetScale(GetScale());
    emitter->LoadFromObject(particle);
    auto picture = std::make_unique<TPictureIO>();
    const std::string texture = particle.GetStringRef(ParticleTexture).CStr();
    if (!texture.empty() && !picture->LoadKeepWhole(texture))
      LOG_WARN("The texture \"%s\" of particle '%s' (id: %d) could not be loaded", texture.c_str(),
               particle.GetDisplayName().c_str(), particle.GetObjectId().GetObjectId());
    AddEmitter(std::move(emitter), std::move(picture));
  }
  return true;
}

bool TGParticleSystem::Load(const TObjectHandle& container, int screenWidth, int screenHeight) {
  SetScreenSize(screenWidth, screenHeight);
  const bool loaded = LoadFromObject(container);
  SetScreenSize(screenWidth, screenHeight);  // the container's camera changes the scale
  return loaded;
}

int TGParticleSystem::Advance(int elapsedMs) {
  if (elapsedMs < kTickMs) return elapsedMs > 0 ? elapsedMs : 0;
  // One tick, then one more for every further 25 ms while more than 25
  // remain: 50 ms run one tick and carry 25, 60 ms run two and carry 10.
  int rest = elapsedMs - kTickMs;
  const int further = rest > kTickMs ? (rest - 1) / kTickMs : 0;
  rest -= further * kTickMs;
  const int ticks = 1 + further < kMaxTicksPerAdvance ? 1 + further : kMaxTicksPerAdvance;
  for (int tick = 0; tick < ticks; ++tick) Update();
  return rest;
}

void TGParticleSystem::AdvanceWithStopwatch(TStopwatch& stopwatch) {
  const int elapsed = stopwatch.Elapsed();
  if (elapsed < kTickMs) return;
  const int rest = Advance(elapsed);
  stopwatch.Restart();
  stopwatch.Shift(-rest);
}

bool TGParticleSystem::Draw(TGraphicsInterface& renderer, const TPoint& sceneScroll) {
  // The renderer takes y upward.
  const TPoint offset{sceneScroll.x, -sceneScroll.y};
  SetViewOffset(static_cast<float>(offset.x), static_cast<float>(offset.y));
  return renderer.DrawParticleSystem(this, offset);
}
