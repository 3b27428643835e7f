// Docking of one interface.
#include "ksplayer/control/interfaceDocking.h"

#include <algorithm>

TPoint DockInterface(const TDockedInterface& interface, const TSize& gameSize, const TPoint& mouse, TFreeArea& free) {
  const int width = interface.extent.width;
  const int height = interface.extent.height;
  // An interface with a positive InterfaceSize takes that many pixels. Otherwise it takes its own
  // extent: with size 0 and height 80, a top-docked one moves free.top down by 80.
  const int takenHeight = interface.size > 0 ? interface.size : height;
  const int takenWidth = interface.size > 0 ? interface.size : width;
  switch (interface.docking) {
    case kDockTop: {
      const TPoint at{0, free.top};
      free.top += takenHeight;
      free.height -= takenHeight;
      return at;
    }
    case kDockBottom: {
      // The interface sits flush with the free area's bottom by its own height, but the area
      // shrinks by takenHeight. Its top stays put: free top 0, height 480 and an interface of 60
      // give y 420 and height 420.
      const TPoint at{0, free.top + free.height - height};
      free.height -= takenHeight;
      return at;
    }
    case kDockLeft: {
      const TPoint at{free.left, 0};
      free.left += takenWidth;
      free.width -= takenWidth;
      return at;
    }
    // A right-docked interface is not placed against the free area; it stands at its offset and
    // only narrows the area.
    case kDockRight: free.width -= takenWidth; return interface.offset;
    case kDockFixed: return interface.offset;
    case kDockMovable: {
      // While dragged, the interface keeps the grab offset under the mouse. The clamp holds it
      // inside the game, and one larger than the game is pinned at 0: width 200 in 640 turns x 500
      // into 440.
      TPoint at = interface.dragged ? TPoint{mouse.x - interface.offset.x, mouse.y - interface.offset.y}
                                    : interface.screenOffset;
      at.x = std::max(0, std::min(at.x, gameSize.width - width));
      at.y = std::max(0, std::min(at.y, gameSize.height - height));
      return at;
    }
    default: return {0, 0};
  }
}
