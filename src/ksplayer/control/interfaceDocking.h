// Where a shown interface goes and how much room it takes from the scene
// view. Interfaces are placed one after another in the shown order; the
// four edge kinds dock at the free area's top, bottom, left or right and
// shrink it (by InterfaceSize, or by the interface's own height or width
// when that is 0 or less), the fixed kind stands at its InterfaceOffset, and
// the movable kind stays where it is (or follows the mouse while dragged),
// kept inside the game area.
#pragma once

#include "baselib/geometry.h"

// Values of InterfaceDisplacement.
enum TInterfaceDocking : int {
  kDockTop = 0,
  kDockBottom = 1,
  kDockLeft = 2,
  kDockRight = 3,
  kDockFixed = 4,
  kDockMovable = 5,
};

// The part of the game area the scene view keeps: it starts as the whole
// game area and shrinks with every edge-docked interface.
struct TFreeArea {
  int left = 0, top = 0;
  int width = 0, height = 0;
};

struct TDockedInterface {
  int docking = kDockTop;
  int size = 0;        // InterfaceSize
  TSize extent;        // the interface's own width and height
  TPoint offset;       // InterfaceOffset
  TPoint screenOffset;  // where it stands now (movable interfaces stay there)
  bool dragged = false;  // a movable interface following the mouse
};

// The interface's position; the free area shrinks by what it takes.
TPoint DockInterface(const TDockedInterface& interface, const TSize& gameSize, const TPoint& mouse, TFreeArea& free);
