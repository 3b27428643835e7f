// Schema of the Animations table and the animation accessors.
#include "kstables/animation.h"

#include <filesystem>

#include "datastruct/datagrp.h"
#include "datastruct/valuelists.h"
#include "kstables/isInTable.h"
#include "kstables/schemas.h"

// A process-wide static group that BuildAnimationTypeGroup fills in place. It is stored as
// eProject, unlike the savegame-only active animation.
TTypeGroup& GetAnimationTypeGroup() {
  static TTypeGroup group(xmlname::Animation, eAnimations, eProject, -1, -1, -1, -1);
  return group;
}

namespace {

using namespace xmlname;

constexpr TFieldSpec kAnimationFields[] = {
    Field(AnimationLoopRandom, eKindBool, 1, -1),
    Field(AnimationOppositeDirection, eKindBool, -1, 112),
    Field(AnimationRandomOrder, eKindBool, -1, 112),
    Field(AnimationNumberOfLoops, eKindInt, 1, -1),
    Field(AnimationPause, eKindInt, 1, -1),
    Field(AnimationPosition, eKindPoint, 1, -1),
    Field(AnimationAction, eKindLink, 1, -1),
    Field(AnimationSprites, eKindVSprite, 18, -1),
    Field(AnimationMirror, eKindLink, 23, -1),
    Field(AnimationDirection, eKindInt, 23, -1),
    Field(AnimationMove, eKindBool, 24, -1),
    Field(AnimationUseIndividualPause, eKindBool, 25, -1),
    Field(AnimationStandingSprite, eKindSprite, 27, 111),
    Field(AnimationResetPosition, eKindBool, 30, 111),
    Field(AnimationCenter, eKindPoint, 30, -1),
    Field(AnimationPropertyFrames, eKindLinks, 54, -1),
    Field(AnimationReplay, eKindInt, 112, -1),
    Field(AnimationModelAnimIndex, eKindInt, 142, -1),
    Field(AnimationModelAnimSpeed, eKindInt, 142, -1),
    Field(AnimationWalkSteps, eKindVFloat, 166, -1),
};

// A new animation starts at position (0, 0) with pause 20, one loop and eReplayNormal, which is 0
// in animation.h. Sprites, mirror and the other fields are left untouched.
void InitAnimationDefaults(TKestrovaneObject* object) {
  TObjectHandle animation(object);
  animation.SetPoint(AnimationPosition, TPoint{0, 0}, kWriteOnChange);
  animation.SetInt(AnimationPause, 20, kWriteOnChange);
  animation.SetInt(AnimationNumberOfLoops, 1, kWriteOnChange);
  animation.SetInt(AnimationReplay, eReplayNormal, kWriteOnChange);
}

}  // namespace

// Only the first callback slot is filled, so no run-time state defaults exist for Animations.
void BuildAnimationTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetAnimationTypeGroup(), requestedVersion, currentVersion, kAnimationFields,
                 {InitAnimationDefaults, nullptr, nullptr});
}

// Two checks must both pass: the parent must be in Outfits, and that outfit's OutfitModel path
// must have a non-empty stem. For example, "hero.mdl" has stem "hero" and gives true, while a path
// ending in a separator, such as "models/", has an empty stem and gives false.
bool IsModelAnimation(const TObjectHandle& animation) {
  const TObjectHandle outfit = animation.GetParent();
  if (!IsInTable(outfit, eOutfits)) return false;
  return !outfit.GetPath(OutfitModel).stem().empty();
}

// The frames are copied out, each copy is flagged, and the whole list is written back in one
// SetVSprite call. The stored frames change only at that final write, with kWriteNotifyOnChange.
void TTAnimation::SetSpritesMirrored() {
  TVSprite sprites;
  handle_.GetVSprite(AnimationSprites, sprites);
  for (TSprite& sprite : sprites) sprite.SetMirrored();
  handle_.SetVSprite(AnimationSprites, sprites, kWriteNotifyOnChange);
}
