// TGParticleEmitter: a particle emitter configured from one object of the
// Particles table: shape, direction and spread in whole degrees, capacity,
// rates and ranges, colour stages, the force and the curves over a life.
// Loading runs the emitter's first tick and the lead time of its particle
// system, so that the effect shows already in progress.
#pragma once

#include "graphicslib/particleEmitter.h"

class TObjectHandle;

class TGParticleEmitter : public TParticleEmitter {
 public:
  // Ticks per second of lead time: the owners advance systems in 25 ms steps.
  static constexpr int kTicksPerSecond = 40;
  // Lead time beyond this is not simulated: every effect is in its steady
  // state long before, and a damaged value would stall the game.
  static constexpr int kMaxLeadSeconds = 600;

  TGParticleEmitter() = default;
  ~TGParticleEmitter() override = default;

  // Reads a Particles object; false for an empty handle. The emitter's
  // scale must be set before, or the particles of the lead time start from
  // the screen's corner.
  bool LoadFromObject(const TObjectHandle& particle);
};
