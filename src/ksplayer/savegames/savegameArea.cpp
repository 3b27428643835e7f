// A menu scene's savegame area.
#include "ksplayer/savegames/savegameArea.h"

#include "graphicslib/rect_ops.h"

// Behaves like a menu button: an interface part with no default behaviour that used items cannot
// target.
TMSavegameArea::TMSavegameArea(const TRect& area) {
  boundingRect_ = area;
  inInterface_ = true;
  noDefaultBehaviour_ = true;
  usedItemTarget_ = false;
}

bool TMSavegameArea::IsInside(const TPoint& point) { return active_ && RectContainsPoint(boundingRect_, point); }
