// Animations started and stopped by their data objects.
#include "ksplayer/animations/animationObject.h"

#include "ksplayer/animations/animationGame.h"
#include "ksplayer/characters/characterGame.h"
#include "ksplayer/gameControl.h"
#include "ksplayer/managedObject.h"
#include "kstables/character.h"
#include "kstables/isInTable.h"
#include "kstables/tableIds.h"

namespace {

// The run-time character an outfit animation plays on.
TGCharacter* CharacterOfOutfitAnimation(const TObjectHandle& animation) {
  // The animation's parent is the outfit and the outfit's parent is the character. The result is
  // null without a game control, or when no run-time character mirrors that character.
  TGameControl* control = GetGameControl();
  return control ? control->CharacterOfObject(animation.GetParent().GetParent()) : nullptr;
}

}  // namespace

TGAnimation* StartAnimationObject(const TObjectHandle& animation, bool reverse) {
  if (IsInTable(animation.GetParent(), eOutfits)) {
    // Played by the outfit's character as its one character animation.
    TGCharacter* character = CharacterOfOutfitAnimation(animation);
    // No character, or one already playing a character animation, gives null; only a successful
    // start is marked as started by the user.
    if (!character || character->IsPlayingCharacterAnimation()) return nullptr;
    TGAnimation* started = character->PlayCharacterAnimation(animation, eCharacterAnim, reverse);
    if (started) started->SetStartedByUser(true);
    return started;
  }
  // An animation whose entry is already active is not started again.
  if (TGAnimation::IsAnimationRunning(animation)) return nullptr;
  TGameControl* control = GetGameControl();
  // The owner is the managed object found for the animation's parent and may be null; the
  // animation then plays with no owner.
  TManagedObject* owner = control ? control->FindCharacterAnywhere(animation.GetParent()) : nullptr;
  TGAnimation* started = TGAnimation::StartAnimation(animation, owner, reverse, 100.0f);
  if (!started) return nullptr;
  started->SetStartedByUser(true);
  // Registered with the owner only after a successful start, so the owner never holds a null
  // entry.
  if (owner) owner->AddAnimation(started);
  return started;
}

void StopAnimationObject(const TObjectHandle& animation) {
  // An empty handle is ignored.
  if (animation.IsEmpty()) return;
  if (!IsInTable(animation.GetParent(), eOutfits)) {
    TGAnimation::HideAnimation(animation);
    return;
  }
  TGCharacter* character = CharacterOfOutfitAnimation(animation);
  // Only the character's current character animation is ended. Asking for another outfit animation
  // of the same character leaves the current one playing.
  if (character && character->IsPlayingCharacterAnimation() && character->GetCurrentAnimationObject() == animation)
    character->EndCharacterAnimation(true);
}

bool IsAnimationOrCharacterAnimationRunning(const TObjectHandle& object) {
  // Animations objects are judged by their list entry and characters by their character animation;
  // any other table gives false.
  if (IsInTable(object, eAnimations)) return TGAnimation::IsAnimationRunning(object);
  if (IsInTable(object, eCharacters)) {
    TGameControl* control = GetGameControl();
    const TGCharacter* character = control ? control->FindCharacter(object) : nullptr;
    return character && character->IsPlayingCharacterAnimation();
  }
  return false;
}
