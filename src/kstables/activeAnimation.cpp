// Schema of the ActiveAnimations table: the savegame state of an animation
// being played, created as the active object of an Animations object.
#include "datastruct/datagrp.h"
#include "datastruct/objecthandle.h"
#include "kstables/schemas.h"

// The function-local static gives one ActiveAnimation type group for the whole process,
// constructed on the first call. BuildActiveAnimationTypeGroup fills this same instance, so every
// caller of this accessor sees the built fields.
TTypeGroup& GetActiveAnimationTypeGroup() {
  static TTypeGroup group(xmlname::ActiveAnimation, eActiveAnimations, eSavegame, -1, -1, -1, -1);
  return group;
}

namespace {

using namespace xmlname;

constexpr TFieldSpec kActiveAnimationFields[] = {
    StateField(AnimationSavedObject, eKindLink, eSavegame, 1, -1, -1, -1),
    StateField(AnimationLoops, eKindInt, eSavegame, 1, -1, -1, -1),
    StateField(PlayOppositeDirection, eKindBool, eSavegame, -1, -1, 42, -1),
    StateField(AnimationCurrentSpriteIndex, eKindInt, eSavegame, 1, -1, -1, -1),
    StateField(AnimationCurrentSpritePos, eKindPoint, eSavegame, 1, -1, -1, -1),
    StateField(AnimationCurrentPosition, eKindPoint, eSavegame, 1, -1, -1, -1),
    StateField(AnimationCalledTime, eKindInt, eSavegame, 1, -1, -1, -1),
    StateField(AnimationSize, eKindFloat, eSavegame, 1, -1, -1, -1),
    StateField(AnimationWaiting, eKindBool, eSavegame, 1, -1, -1, -1),
    StateField(AnimationWaitingTime, eKindInt, eSavegame, 1, -1, -1, -1),
    StateField(FrameCount, eKindInt, eSavegame, -1, -1, 42, -1),
    StateField(AnimationPreloaded, eKindBool, eSavegame, -1, -1, 54, -1),
    StateField(AnimationActive, eKindBool, eSavegame, -1, -1, 56, -1),
    StateField(AnimationFirstFrame, eKindInt, eSavegame, -1, -1, 99, -1),
    StateField(AnimationLastFrame, eKindInt, eSavegame, -1, -1, 99, -1),
    StateField(AnimationStartedByUser, eKindBool, eSavegame, -1, -1, 133, -1),
};

// Passed as the first init callback to BuildTypeGroup, and each write uses kWriteOnChange. Saved
// object, loops, positions, called time and waiting are not touched here. Sprite index and size
// start negative (-1 and -1.0f), while frame count and waiting time start at 0.
void InitActiveAnimationDefaults(TKestrovaneObject* object) {
  TObjectHandle animation(object);
  animation.SetBool(PlayOppositeDirection, false, kWriteOnChange);
  animation.SetInt(AnimationCurrentSpriteIndex, -1, kWriteOnChange);
  animation.SetBool(AnimationPreloaded, false, kWriteOnChange);
  animation.SetBool(AnimationActive, false, kWriteOnChange);
  animation.SetInt(FrameCount, 0, kWriteOnChange);
  animation.SetFloat(AnimationSize, -1.0f, kWriteOnChange);
  animation.SetInt(AnimationWaitingTime, 0, kWriteOnChange);
  animation.SetBool(AnimationStartedByUser, false, kWriteOnChange);
}

}  // namespace

// Both version numbers go through unchanged with the field table. Only the first of the three
// callback slots is filled here, whereas Characters also fills the second with its run-time state
// defaults.
void BuildActiveAnimationTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetActiveAnimationTypeGroup(), requestedVersion, currentVersion, kActiveAnimationFields,
                 {InitActiveAnimationDefaults, nullptr, nullptr});
}
