// TMSavegameArea: one rectangle of a menu scene's SceneSavegameAreas, in
// which the scene shows a savegame of its list. Areas live in the menu like
// buttons: no walking to them, no events, no default behaviour.
#pragma once

#include "baselib/geometry.h"
#include "ksplayer/managedObject.h"

class TMSavegameArea : public TManagedObject {
 public:
  explicit TMSavegameArea(const TRect& area);

  void HandleEvent(TObjectEvent& event) override {}
  void GetActions(TObjectList& actions) override {}
  // Active and within the rectangle.
  bool IsInside(const TPoint& point) override;
};
