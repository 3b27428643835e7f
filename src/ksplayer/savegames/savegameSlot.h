// TSavegameSlot: one savegame as a menu scene lists it: a drawn object shown
// in one of the scene's savegame areas, with its thumbnail and, drawn after
// the scene's objects, its title. The savegame files make these (the game
// control's CreateSavegameSlot); activating a slot reads its title and
// thumbnail, so only the shown page's files are opened.
#pragma once

#include "baselib/geometry.h"
#include "ksplayer/managedObject.h"

class TSavegameSlot : public TManagedObject {
 public:
  using TManagedObject::TManagedObject;

  // The savegame's number.
  virtual int GetSlot() const = 0;
  // The area it is shown in: the thumbnail at its corner, the title below.
  virtual void SetArea(const TRect& area) = 0;
  virtual void DrawTitle() = 0;
};
