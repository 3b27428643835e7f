// Schema of the AnimationFrames table: the sound and action of one frame of
// an animation.
#include "datastruct/datagrp.h"
#include "datastruct/objecthandle.h"
#include "kstables/schemas.h"

// The function-local static is filled in place by BuildAnimationFrameTypeGroup.
TTypeGroup& GetAnimationFrameTypeGroup() {
  static TTypeGroup group(xmlname::AnimationFrame, eAnimationFrames, eProject, 54, -1, -1, -1);
  return group;
}

namespace {

using namespace xmlname;

constexpr TFieldSpec kAnimationFrameFields[] = {
    Field(AnimationFrameIndex, eKindInt, 1, -1),
    Field(AnimationFrameSound, eKindPath, 1, -1),
    Field(AnimationFrameSoundVolume, eKindInt, 1, -1),
    Field(AnimationFrameSoundBalance, eKindInt, 1, -1),
    Field(AnimationFrameAction, eKindLink, 1, -1),
};

// New frames get full volume 100 and centred balance 0. Unlike the ActiveAnimation defaults, these
// writes use kWriteNotifyOnChange.
void InitAnimationFrameDefaults(TKestrovaneObject* object) {
  TObjectHandle frame(object);
  frame.SetInt(AnimationFrameSoundVolume, 100, kWriteNotifyOnChange);
  frame.SetInt(AnimationFrameSoundBalance, 0, kWriteNotifyOnChange);
}

}  // namespace

// Only the first init callback slot is filled for this table.
void BuildAnimationFrameTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetAnimationFrameTypeGroup(), requestedVersion, currentVersion, kAnimationFrameFields,
                 {InitAnimationFrameDefaults, nullptr, nullptr});
}
