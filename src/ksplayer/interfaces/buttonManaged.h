// TMButton: the drawn part of one entry of an interface (a Buttons object):
// a command, an inventory slot, a scroll arrow or a plain area. It is hit
// inside its polygon, shows its active picture when highlighted and its
// inactive one otherwise, plays its own animation while it is active, and
// runs only its own actions: no walking there, no default behaviour, no
// search in the used item's actions.
#pragma once

#include "graphicslib/picture.h"
#include "ksplayer/managedObject.h"

class TMButton : public TManagedObject {
 public:
  // Active when its condition holds (ButtonCondition, negated by
  // ButtonConditionNegate; none holds).
  explicit TMButton(const TObjectHandle& button);
  ~TMButton() override;

  // Deactivating hides the animation and releases the pictures; activating
  // starts ButtonAnimation.
  void SetActive(bool active) override;
  // The active picture while highlighted, else the inactive one.
  void SetHighlighted(bool highlighted) override;
  void UnloadGraphics() override;
  // ButtonActions, by their order.
  void GetActions(TObjectList& actions) override;
  // After a load: an active button whose animation is not running starts it.
  void RestartAnimation();

  bool IsHighlighted() const { return picture_ == &activePicture_; }
  // Whether the condition of a Buttons object holds (an empty one does).
  static bool IsEnabled(const TObjectHandle& button);

 protected:
  bool IsOwnAnimation(const TObjectHandle& animation) override;

  TPictureIO activePicture_;
  TPictureIO inactivePicture_;
};
