// The mouse as the game sees it: window positions turned into game
// positions inside the letterbox, and button and wheel events turned into
// the game's mouse event codes (double click, hold, Ctrl-click as right
// click). One button or wheel code waits per main-loop pass: a later event
// of the same pass replaces an earlier one.
#pragma once

#include "baselib/geometry.h"
#include "baselib/stopwatch.h"

enum TMouseButton : int { kMouseLeft = 1, kMouseMiddle = 2, kMouseRight = 3 };

// A second left release within this time of the previous one is a double click.
inline constexpr int kDoubleClickMs = 450;

class TMouseInput {
 public:
  void SetHoldTime(int ms) { holdTime_ = ms; }

  // A motion to the window position. The position is clamped to the
  // letterbox; when it had to be, pointerTarget is where the pointer should
  // be moved in the window so it never leaves the picture, and the answer is
  // true.
  bool Move(const TPoint& windowPosition, const TRect& viewport, const TSize& gameSize, TPoint& pointerTarget);
  void ButtonDown(int button, bool control);
  void ButtonUp(int button, bool control);
  // Positive: up, negative: down, 0: nothing.
  void Wheel(int verticalAmount);

  // In game coordinates.
  TPoint Position() const { return position_; }
  // True once per press, when the left button has been down for the hold time.
  bool TakeHolding();
  // The waiting button or wheel code, 0 for none; it is cleared.
  int TakePending();

 private:
  TPoint position_;
  int pending_ = 0;
  bool leftHeld_ = false;
  bool clickedBefore_ = false;
  int holdTime_ = 0;
  TStopwatch holdStopwatch_;
  TStopwatch doubleClickStopwatch_;
};
