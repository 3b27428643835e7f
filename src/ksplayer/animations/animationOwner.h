// TAnimationOwner: what everything that shows running animations answers to
// the running-animation list. The list owns the animations; an owner only
// refers to them, and each side tells the other when it goes away.
#pragma once

#include <string>

#include "datastruct/objectid.h"

class TGAnimation;

class TAnimationOwner {
 public:
  virtual ~TAnimationOwner() = default;
  // The animation ended or was hidden: forget it.
  virtual void RemoveAnimation(TGAnimation* animation) = 0;
  // For animation dumps of the debug console.
  virtual std::string GetOwnerName() = 0;
  // The none id when the owner mirrors no data object.
  virtual TObjectId GetOwnerId() = 0;
};
