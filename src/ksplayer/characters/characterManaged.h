// TMCharacter: the drawn-object face of a run-time character, as the scene,
// the interaction state and the object events see it. A character is drawn
// at its feet in the scene's draw order (its y), hit by the pixels of the
// picture it shows, named by its name text, turned by its direction and acts
// through the character's own actions. An acting character must come near a
// character (no "in an interface" shortcut) and the default behaviour (a
// comment) runs for characters.
//
// What it shows and where is the run-time character's (TGCharacter); this
// part only asks it for the rectangle it was last drawn in.
#pragma once

#include <string>

#include "baselib/geometry.h"
#include "ksplayer/managedObject.h"

class TPictureIO;

class TMCharacter : public TManagedObject {
 public:
  explicit TMCharacter(const TObjectHandle& character);

  // Only under a command that applies to characters, and never the excluded
  // one (the acting character itself, unless the command allows it).
  bool HitTest(const TPoint& point, UseRules& rules) override;
  // Inside the drawn rectangle and on an opaque pixel of the shown picture.
  bool IsInside(const TPoint& point) override;
  // By the feet: the integer y.
  int GetDrawOrder() override;
  // CharacterName in the current language.
  std::string GetDisplayName() override;
  // A character shows one animation at a time: the given one becomes the
  // main animation, a different one is hidden first.
  void AddAnimation(TGAnimation* animation) override;
  // CharacterDirection.
  int GetDirection() override;
  // CharacterActions.
  void GetActions(TObjectList& actions) override;

  // Where the shown picture was drawn last; empty when nothing is shown.
  virtual TRect GetDrawRect() = 0;

 protected:
  // The main animation's picture when it shows a frame or a model, else the
  // still picture; null when there is none.
  TPictureIO* GetShownPicture() const;
  bool ShowsDrawableAnimation() const;
};
