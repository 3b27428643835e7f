// Where each of the six docking kinds puts an interface, and what room it
// leaves the scene view.
#include "ksplayer/control/interfaceDocking.h"

#include <gtest/gtest.h>

namespace {

// The game area every case starts from: 640 wide and 480 high, so a 60-high bar at the bottom
// lands at y 420.
constexpr TSize kGame{640, 480};

// Builds an interface with only the fields a case sets. Right and fixed interfaces go to their
// offset. A movable one uses screenOffset while still, and mouse minus offset while dragged.
TDockedInterface Dock(int docking, int size, TSize extent, TPoint offset = {}, TPoint screenOffset = {},
                      bool dragged = false) {
  TDockedInterface interface;
  interface.docking = docking;
  interface.size = size;
  interface.extent = extent;
  interface.offset = offset;
  interface.screenOffset = screenOffset;
  interface.dragged = dragged;
  return interface;
}

// A size of 0 or -1 uses the extent's height or width; a positive size takes that much room even
// when the extent is larger. A bottom bar still sits at 480 - 60 = 420 with size 30, leaving 450.
// Fixed, movable and unknown kinds leave the free area whole. A dragged one is clamped into the
// game: mouse 600 with width 200 gives 640 - 200 = 440, and 10 - 50 = -40 becomes 0.
TEST(InterfaceDocking, TheSixKinds) {
  struct TCase {
    const char* what;
    TDockedInterface interface;
    TPoint mouse;
    TPoint at;
    TFreeArea free;  // after the interface, starting from the whole game area
  };
  const TSize bar{640, 60};
  const TSize side{100, 480};
  const std::vector<TCase> cases = {
      {"top, own height", Dock(kDockTop, 0, bar), {}, {0, 0}, {0, 60, 640, 420}},
      {"top, size 40 although taller", Dock(kDockTop, 40, bar), {}, {0, 0}, {0, 40, 640, 440}},
      {"bottom, own height", Dock(kDockBottom, 0, bar), {}, {0, 420}, {0, 0, 640, 420}},
      {"bottom, size 30", Dock(kDockBottom, 30, bar), {}, {0, 420}, {0, 0, 640, 450}},
      {"left, own width", Dock(kDockLeft, -1, side), {}, {0, 0}, {100, 0, 540, 480}},
      {"right at its offset, own width", Dock(kDockRight, 0, side, {540, 0}), {}, {540, 0}, {0, 0, 540, 480}},
      {"fixed at its offset, takes no room", Dock(kDockFixed, 50, {200, 100}, {30, 40}), {}, {30, 40},
       {0, 0, 640, 480}},
      {"movable stays where it is", Dock(kDockMovable, 0, {200, 100}, {10, 10}, {300, 200}), {}, {300, 200},
       {0, 0, 640, 480}},
      {"movable follows the mouse while dragged", Dock(kDockMovable, 0, {200, 100}, {10, 10}, {300, 200}, true),
       {100, 50}, {90, 40}, {0, 0, 640, 480}},
      {"movable dragged past the right edge stays on it", Dock(kDockMovable, 0, {200, 100}, {0, 0}, {}, true),
       {600, 50}, {440, 50}, {0, 0, 640, 480}},
      {"movable dragged past the top-left stays inside", Dock(kDockMovable, 0, {200, 100}, {50, 50}, {}, true),
       {10, 10}, {0, 0}, {0, 0, 640, 480}},
      {"unknown kind at the origin", Dock(9, 0, {200, 100}, {30, 40}), {}, {0, 0}, {0, 0, 640, 480}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh free area per case, so no case stacks on the one before.
    TFreeArea free{0, 0, kGame.width, kGame.height};
    EXPECT_EQ(DockInterface(c.interface, kGame, c.mouse, free), c.at);
    EXPECT_EQ(free.left, c.free.left);
    EXPECT_EQ(free.top, c.free.top);
    EXPECT_EQ(free.width, c.free.width);
    EXPECT_EQ(free.height, c.free.height);
  }
}

// Tops take 30 then 20, so free top is 50 and height 430. Bottoms take 60 then 40 from below: 50 +
// 370 - 40 = 380, leaving 330. The left ones go at y 0, not at the free top, and leave left 100
// and width 540.
TEST(InterfaceDocking, EdgesStackInTheShownOrder) {
  TFreeArea free{0, 0, kGame.width, kGame.height};
  EXPECT_EQ(DockInterface(Dock(kDockTop, 0, {640, 30}), kGame, {}, free), (TPoint{0, 0}));
  EXPECT_EQ(DockInterface(Dock(kDockTop, 0, {640, 20}), kGame, {}, free), (TPoint{0, 30}));
  EXPECT_EQ(DockInterface(Dock(kDockBottom, 0, {640, 60}), kGame, {}, free), (TPoint{0, 420}));
  EXPECT_EQ(DockInterface(Dock(kDockBottom, 0, {640, 40}), kGame, {}, free), (TPoint{0, 380}));
  EXPECT_EQ(DockInterface(Dock(kDockLeft, 0, {80, 480}), kGame, {}, free), (TPoint{0, 0}));
  EXPECT_EQ(DockInterface(Dock(kDockLeft, 0, {20, 480}), kGame, {}, free), (TPoint{80, 0}));
  EXPECT_EQ(free.left, 100);
  EXPECT_EQ(free.top, 50);
  EXPECT_EQ(free.width, 540);
  EXPECT_EQ(free.height, 330);
}

}  // namespace
