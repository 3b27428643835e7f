// TGParticleSystem: the particle effect of a scene or a scene object, built
// from one object of the ParticleContainers table: its camera, and one
// emitter with its texture for every Particles object it links.
//
// How an owner uses it:
//   auto effect = std::make_unique<TGParticleSystem>();
//   effect->Load(container, gameWidth, gameHeight);   // when it becomes active
//   effect->AdvanceWithStopwatch(stopwatch);          // each frame: 25 ms ticks
//   effect->Draw(*GetGraphics(), sceneScroll);        // (0, 0) keeps it on the screen
// Destroying it releases the emitters and their pictures.
#pragma once

#include "baselib/geometry.h"
#include "graphicslib/particleSystem.h"

class TGraphicsInterface;
class TObjectHandle;
class TStopwatch;

class TGParticleSystem : public TParticleSystem {
 public:
  static constexpr int kTickMs = 25;
  // A frame that stalled longer than this does not make up for all of it.
  static constexpr int kMaxTicksPerAdvance = 400;

  TGParticleSystem() = default;
  ~TGParticleSystem() override = default;

  // Builds the system anew from a ParticleContainers object, with the
  // screen size set before (SetScreenSize) if there is one; false for an
  // empty handle, which leaves the system empty.
  bool LoadFromObject(const TObjectHandle& container);
  // The screen size first, then the load, so that the particles of the lead
  // time start where they belong.
  bool Load(const TObjectHandle& container, int screenWidth, int screenHeight);

  // Runs one tick per whole 25 ms of elapsed time; a remainder of more than
  // 0 and up to 25 ms is left over. Answers the milliseconds to carry.
  int Advance(int elapsedMs);
  // The same on an owner's stopwatch: once 25 ms have passed, it runs the
  // ticks and restarts the stopwatch, shifted back by the remainder.
  void AdvanceWithStopwatch(TStopwatch& stopwatch);
  // Takes the view offset from the scene's scroll position and draws.
  bool Draw(TGraphicsInterface& renderer, const TPoint& sceneScroll);
};
