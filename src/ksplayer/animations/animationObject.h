// Starting and stopping animations given by their Animations object, as
// action parts, script commands and the debug console do. An animation of an
// outfit plays on the outfit's character as a character animation; any
// other runs with the drawn object that mirrors its parent as owner.
#pragma once

#include "datastruct/objecthandle.h"

class TGAnimation;

// The started running animation, marked as started by the user (so saved);
// null when nothing started (it already runs, has no frames, or the
// character already plays a character animation).
TGAnimation* StartAnimationObject(const TObjectHandle& animation, bool reverse);
// Ends a character animation, or hides any other animation.
void StopAnimationObject(const TObjectHandle& animation);
// An Animations object that plays, or a character playing a character
// animation.
bool IsAnimationOrCharacterAnimationRunning(const TObjectHandle& object);
