// The main loop's mouse: clicks, double clicks, holds and Ctrl-clicks as the
// game's mouse event codes, window positions mapped into the letterbox, and
// the frame pacing.
#include "ksplayer/main/mouseInput.h"

#include <gtest/gtest.h>

#include "ksplayer/main/mainLoop.h"
#include "ksplayer/masterControl.h"
#include "testsupport/fixed_clock.h"

namespace {

// One step of a scenario: wait, then an event, then the codes the pass sees.
struct TStep {
  int waitMs;
  enum { kDown, kUp, kCtrlDown, kCtrlUp, kRightDown, kRightUp, kMiddleDown, kMiddleUp, kWheelUp, kWheelDown, kNone } event;
  int holding;  // 6 when the pass dispatches the holding event, else 0
  int pending;  // the button or wheel code of the pass, 0 for none
};

void Play(const std::vector<TStep>& steps, int holdTime) {
  TFixedClock clock(100000);
  TMouseInput mouse;
  mouse.SetHoldTime(holdTime);
  int index = 0;
  for (const TStep& step : steps) {
    SCOPED_TRACE("step " + std::to_string(index++));
    clock.Advance(step.waitMs);
    switch (step.event) {
      case TStep::kDown: mouse.ButtonDown(kMouseLeft, false); break;
      case TStep::kUp: mouse.ButtonUp(kMouseLeft, false); break;
      case TStep::kCtrlDown: mouse.ButtonDown(kMouseLeft, true); break;
      case TStep::kCtrlUp: mouse.ButtonUp(kMouseLeft, true); break;
      case TStep::kRightDown: mouse.ButtonDown(kMouseRight, false); break;
      case TStep::kRightUp: mouse.ButtonUp(kMouseRight, false); break;
      case TStep::kMiddleDown: mouse.ButtonDown(kMouseMiddle, false); break;
      case TStep::kMiddleUp: mouse.ButtonUp(kMouseMiddle, false); break;
      case TStep::kWheelUp: mouse.Wheel(1); break;
      case TStep::kWheelDown: mouse.Wheel(-2); break;
      case TStep::kNone: break;
    }
    EXPECT_EQ(mouse.TakeHolding() ? eEvtMouseLeftButtonHolding : 0, step.holding);
    EXPECT_EQ(mouse.TakePending(), step.pending);
  }
}

TEST(MouseInput, ClicksDoubleClicksAndHolds) {
  // Two clicks 300 ms apart: a click, then a double click; a third click
  // 300 ms later is a double click again.
  Play({{0, TStep::kDown, 0, 3},
        {50, TStep::kUp, 0, 4},
        {250, TStep::kDown, 0, 3},
        {50, TStep::kUp, 0, 2},
        {250, TStep::kDown, 0, 3},
        {50, TStep::kUp, 0, 2},
        // Long after: a plain click.
        {2000, TStep::kDown, 0, 3},
        {50, TStep::kUp, 0, 4}},
       500);
  // A 700 ms press with a 500 ms hold time: down, holding at 500 ms (once), hold at the release.
  Play({{0, TStep::kDown, 0, 3},
        {499, TStep::kNone, 0, 0},
        {1, TStep::kNone, 6, 0},
        {100, TStep::kNone, 0, 0},
        {100, TStep::kUp, 0, 5},
        // A hold does not start a double click.
        {100, TStep::kDown, 0, 3},
        {50, TStep::kUp, 0, 4}},
       500);
  // Ctrl + left is the right button and never holds; right and middle; the wheel.
  Play({{0, TStep::kCtrlDown, 0, 8},
        {900, TStep::kNone, 0, 0},
        {0, TStep::kCtrlUp, 0, 9},
        {0, TStep::kRightDown, 0, 8},
        {10, TStep::kRightUp, 0, 9},
        {0, TStep::kMiddleDown, 0, 10},
        {10, TStep::kMiddleUp, 0, 11},
        {0, TStep::kWheelUp, 0, 12},
        {0, TStep::kWheelDown, 0, 13}},
       500);
}

TEST(MouseInput, OnlyTheLastButtonEventOfAPassIsDispatched) {
  TFixedClock clock(100000);
  TMouseInput mouse;
  mouse.SetHoldTime(500);
  mouse.ButtonDown(kMouseLeft, false);
  clock.Advance(30);
  mouse.ButtonUp(kMouseLeft, false);
  EXPECT_FALSE(mouse.TakeHolding());
  EXPECT_EQ(mouse.TakePending(), eEvtMouseLeftButtonUp);
  EXPECT_EQ(mouse.TakePending(), 0);
}

TEST(MouseInput, WindowPositionsAreClampedToTheLetterboxAndScaled) {
  // A 640 x 360 game letterboxed into 1280 x 960: (0, 120, 1280, 720).
  const TRect viewport{0, 120, 1280, 720};
  const TSize game{640, 360};
  struct TCase {
    TPoint window;
    TPoint game;
    bool clamped;
    TPoint pointer;
  };
  const std::vector<TCase> cases = {
      {{0, 120}, {0, 0}, false, {}},
      {{640, 480}, {320, 180}, false, {}},
      {{1279, 839}, {639, 359}, false, {}},
      {{3, 125}, {1, 2}, false, {}},
      {{500, 10}, {250, 0}, true, {500, 120}},     // into the top bar
      {{500, 900}, {250, 359}, true, {500, 839}},  // into the bottom bar
      {{-20, 400}, {0, 140}, true, {0, 400}},
  };
  for (const TCase& c : cases) {
    TMouseInput mouse;
    TPoint pointer{-1, -1};
    EXPECT_EQ(mouse.Move(c.window, viewport, game, pointer), c.clamped) << c.window.x << "," << c.window.y;
    EXPECT_EQ(mouse.Position(), c.game) << c.window.x << "," << c.window.y;
    if (c.clamped) {
      EXPECT_EQ(pointer, c.pointer);
    }
  }
  // Side bars: a 4:3 game in a wide window, the border left of the picture.
  TMouseInput mouse;
  TPoint pointer;
  EXPECT_TRUE(mouse.Move({100, 300}, {240, 0, 1440, 1080}, {1024, 768}, pointer));
  EXPECT_EQ(mouse.Position(), (TPoint{0, 213}));
  EXPECT_EQ(pointer, (TPoint{240, 300}));
}

TEST(MainLoop, FramePacing) {
  struct TCase {
    bool focus;
    int elapsed;
    int pause;
  };
  for (const TCase& c : std::vector<TCase>{{true, 0, 5}, {true, 3, 2}, {true, 4, 1}, {true, 5, 0}, {true, 40, 0},
                                           {true, -7, 5}, {false, 0, 50}, {false, 80, 50}})
    EXPECT_EQ(FramePauseMs(c.focus, c.elapsed), c.pause) << c.focus << " " << c.elapsed;
}

}  // namespace
