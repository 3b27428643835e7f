// Scene objects: placement, parallax, activation by condition, particle
// effect, drawing under the scene brightness and the snoop animation.
#include "ksplayer/scenes/objectGame.h"

#include "datastruct/datagrp.h"
#include "graphicslib/graphics_instance.h"
#include "graphicslib/graphics_interface.h"
#include "kscommon/particles/particleSystemGame.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/gameControl.h"
#include "ksplayer/scenes/sceneEvth.h"
#include "kstables/condition.h"
#include "kstables/gameXmlNames.h"

using namespace xmlname;

namespace {

// Returns null while no game control or scene exists, and callers fall back to no scroll.
TGScene* ShownScene() {
  TGameControl* control = GetGameControl();
  return control ? control->GetScene() : nullptr;
}

}  // namespace

// SetActive comes last because it reads the particle flag and the scroll factors set above.
// active_ starts false in TMObject, so only a holding condition does anything here.
TGObject::TGObject(const TObjectHandle& object) : TMObject(object, true) {
  TVPoint polygon;
  object.GetVPoint(ObjectPolygon, polygon);
  SetPolygon(polygon);
  inInterface_ = false;
  noDefaultBehaviour_ = false;
  const TPoint position = object.GetPoint(ObjectPosition);
  x_ = position.x;
  y_ = position.y;
  drawOrder_ = object.GetInt(ObjectCenter);
  ReadScrollFactors();
  hasParticleSystem_ = !object.GetLink(ObjectParticleSystem).IsEmpty();
  SetActive(ConditionHolds());
}

TGObject::~TGObject() {
  // The member is cleared before hiding, so Draw and RemoveAnimation no longer reach the animation
  // being hidden.
  if (TGAnimation* snoop = snoopAnimation_) {
    snoopAnimation_ = nullptr;
    TGAnimation::HideAnimation(snoop, this);
  }
}

void TGObject::ReadScrollFactors() {
  int factorX = handle_.GetInt(ObjectScrollFactorX);
  int factorY = handle_.GetInt(ObjectScrollFactorY);
  // The correction is written back to the object's field. Example: -20 becomes 0, giving an offset
  // of -100, so the object stays fixed on screen.
  if (factorX < 0) handle_.SetInt(ObjectScrollFactorX, factorX = 0, kWriteOnChange);
  if (factorY < 0) handle_.SetInt(ObjectScrollFactorY, factorY = 0, kWriteOnChange);
  // Factors of exactly 100 on both axes mean no parallax; 50 gives an offset of -50.
  hasScrollFactor_ = !(factorX == 100 && factorY == 100);
  scrollFactorX_ = factorX - 100;
  scrollFactorY_ = factorY - 100;
  spritePicture_.SetScrollFactor(scrollFactorX_, scrollFactorY_);
  if (mainAnimation_ && hasScrollFactor_) mainAnimation_->SetScrollFactor(scrollFactorX_, scrollFactorY_);
}

bool TGObject::ConditionHolds() const {
  return TTCondition(handle_.GetLink(ObjectCondition)).Evaluate() != handle_.GetBool(ObjectConditionNegate);
}

TPoint TGObject::ParallaxShift() const {
  if (!hasScrollFactor_) return {};
  const TGScene* scene = ShownScene();
  const TPoint scroll = scene ? scene->GetScrollPosition() : TPoint{};
  // C++ division truncates toward zero, as the shift must.
  return {scroll.x * scrollFactorX_ / 100, scroll.y * scrollFactorY_ / 100};
}

void TGObject::RemoveAnimation(TGAnimation* animation) {
  if (animation && animation == snoopAnimation_) {
    snoopAnimation_ = nullptr;
    return;
  }
  TMObject::RemoveAnimation(animation);
}

bool TGObject::HitTest(const TPoint& point, UseRules& rules) {
  if (!rules.objectsUsable) return false;
  const TPoint shift = ParallaxShift();
  // The hit point is moved by the shift, the reverse of how the snoop animation is drawn at minus
  // the shift.
  return IsInside({point.x + shift.x, point.y + shift.y});
}

bool TGObject::IsWalkable() { return handle_.GetBool(ObjectIsWalkable); }

void TGObject::SetActive(bool active) {
  if (active == active_) return;
  // Each activation builds a fresh particle system at the game size and restarts its clock.
  // Deactivation keeps it, but Draw skips it while the object is inactive.
  if (hasParticleSystem_ && active) {
    int width = 0, height = 0;
    if (TGameControl* control = GetGameControl()) control->GetGameSize(width, height);
    particleSystem_ = std::make_unique<TGParticleSystem>();
    particleSystem_->Load(handle_.GetLink(ObjectParticleSystem), width, height);
    particleStopwatch_.Restart();
  }
  TMObject::SetActive(active);
  // The scroll factor is applied again because TMObject::SetActive may have started a new main
  // animation.
  if (mainAnimation_ && hasScrollFactor_) mainAnimation_->SetScrollFactor(scrollFactorX_, scrollFactorY_);
}

void TGObject::Draw() {
  const TGScene* scene = ShownScene();
  // A tint of -1 is used when no scene is shown.
  tint_ = scene ? scene->GetBrightnessTint() : -1;
  TMObject::Draw();
  if (!active_) return;
  if (particleSystem_) {
    particleSystem_->AdvanceWithStopwatch(particleStopwatch_);
    if (TGraphicsInterface* renderer = GetGraphics())
      particleSystem_->Draw(*renderer, scene ? scene->GetScrollPosition() : TPoint{});
  }
  // The snoop animation is drawn only once it has a model animation or a current frame.
  if (snoopAnimation_ && (snoopAnimation_->HasModelAnimation() || snoopAnimation_->HasCurrentFrame())) {
    const TPoint at = handle_.GetPoint(ObjectSnoopAnimationPos);
    const TPoint shift = ParallaxShift();
    snoopAnimation_->SetPositionAndSize({at.x - shift.x, at.y - shift.y}, -1.0f);
    snoopAnimation_->Draw(scene ? scene->GetSnoopAlpha() : 1.0f, -1, -1);
  }
}

void TGObject::ShowSnoopAnimation(bool show) {
  if (show) {
    const TObjectHandle snoop = handle_.GetLink(ObjectSnoopAnimation);
    // It starts once; a second show call or an empty link starts nothing.
    if (!snoop.IsEmpty() && !snoopAnimation_) snoopAnimation_ = TGAnimation::StartAnimation(snoop, this, false, 100.0f);
    return;
  }
  if (TGAnimation* snoop = snoopAnimation_) {
    snoopAnimation_ = nullptr;
    TGAnimation::HideAnimation(snoop, this);
  }
}
