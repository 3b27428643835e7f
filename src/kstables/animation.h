// Typed accessors of Animations objects: TSAnimation, the base of the
// run-time animation, and TTAnimation with the mirroring of frames; and the
// test for animations that play an outfit's 3-D model.
#pragma once

#include "kstables/kesObjRef.h"

// Values of AnimationReplay.
enum TAnimationReplay : int { eReplayNormal = 0, eReplayReverse = 1, eReplayRandom = 2 };

class TSAnimation : public TKesObjRef {
 public:
  using TKesObjRef::TKesObjRef;
};

class TTAnimation : public TKesObjRef {
 public:
  using TKesObjRef::TKesObjRef;

  // Marks every frame as mirrored and stores the frames back.
  void SetSpritesMirrored();
};

// True for an animation of an outfit that names a model file.
bool IsModelAnimation(const TObjectHandle& animation);
