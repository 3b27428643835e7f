// Animations started and stopped by their data objects.
#include "ksplayer/animationObject.h"

#include "ksplayer/animationGame.h"
#include "ksplayer/control/gameControl.h"
#include "ksplayer/managedObject.h"
#include "kstables/isInTable.h"
#include "kstables/tableIds.h"

TGAnimation* StartAnimationObject(const TObjectHandle& animation, bool reverse) {
  if (IsInTable(animation.GetParent(), eOutfits)) {
    // Played by the outfit's character as its character animation; the
    // run-time characters take that over.
    return nullptr;
  }
  if (TGAnimation::IsAnimationRunning(animation)) return nullptr;
  TGameControl* control = GetGameControl();
  TManagedObject* owner = control ? control->FindCharacterAnywhere(animation.GetParent()) : nullptr;
  TGAnimation* started = TGAnimation::StartAnimation(animation, owner, reverse, 100.0f);
  if (!started) return nullptr;
  started->SetStartedByUser(true);
  if (owner) owner->AddAnimation(started);
  return started;
}

void StopAnimationObject(const TObjectHandle& animation) {
  if (animation.IsEmpty()) return;
  if (IsInTable(animation.GetParent(), eOutfits)) return;  // the character ends its own character animation
  TGAnimation::HideAnimation(animation);
}

bool IsAnimationOrCharacterAnimationRunning(const TObjectHandle& object) {
  if (IsInTable(object, eAnimations)) return TGAnimation::IsAnimationRunning(object);
  return false;  // a character's own character animation is the character's to answer
}
