// TGObject: a scene object at run time: a TMObject placed in the scene with
// its polygon, draw-order line and parallax scroll factors, active while its
// condition holds, with an optional particle effect and a snoop animation
// that the scene's hotspot reveal fades in and out.
#pragma once

#include <memory>

#include "baselib/stopwatch.h"
#include "ksplayer/scenes/objectManaged.h"

class TGParticleSystem;

class TGObject : public TMObject {
 public:
  explicit TGObject(const TObjectHandle& object);
  ~TGObject() override;

  void RemoveAnimation(TGAnimation* animation) override;
  // Refused while the active command does not allow objects; parallax
  // objects are hit where they are seen.
  bool HitTest(const TPoint& point, UseRules& rules) override;
  bool IsWalkable() override;
  void SetActive(bool active) override;
  void Draw() override;
  void ShowSnoopAnimation(bool show) override;

  bool HasScrollFactor() const { return hasScrollFactor_; }
  TPoint GetScrollFactorDelta() const { return {scrollFactorX_, scrollFactorY_}; }
  TGAnimation* GetSnoopAnimation() const { return snoopAnimation_; }
  TGParticleSystem* GetParticleSystem() const { return particleSystem_.get(); }

 protected:
  // ObjectScrollFactorX/Y as offsets from 100 (0 moves with the scene); a
  // negative factor is corrected to 0 in the project.
  void ReadScrollFactors();
  // The condition (empty: true) differing from its negation.
  bool ConditionHolds() const;
  // The scene's scroll times the parallax offset, per axis.
  TPoint ParallaxShift() const;

  bool hasScrollFactor_ = false;
  int scrollFactorX_ = 0;
  int scrollFactorY_ = 0;
  bool hasParticleSystem_ = false;
  std::unique_ptr<TGParticleSystem> particleSystem_;
  TStopwatch particleStopwatch_;
  TGAnimation* snoopAnimation_ = nullptr;  // not owned
};
