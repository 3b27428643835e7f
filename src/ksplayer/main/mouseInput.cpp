// Mouse event codes and letterbox clamping.
#include "ksplayer/main/mouseInput.h"

#include <algorithm>

#include "ksplayer/masterControl.h"

bool TMouseInput::Move(const TPoint& windowPosition, const TRect& viewport, const TSize& gameSize,
                       TPoint& pointerTarget) {
  int x = windowPosition.x - viewport.x;
  int y = windowPosition.y - viewport.y;
  // The position is made relative to the viewport and kept within 0 to size-1. For example, with a
  // viewport at x 80 and width 640, a window x of 50 gives -30, which clamps to 0, and
  // pointerTarget.x becomes 80.
  const int clampedX = std::clamp(x, 0, std::max(viewport.width - 1, 0));
  const int clampedY = std::clamp(y, 0, std::max(viewport.height - 1, 0));
  const bool clamped = clampedX != x || clampedY != y;
  x = clampedX;
  y = clampedY;
  if (clamped) pointerTarget = {viewport.x + x, viewport.y + y};
  // An empty viewport keeps the last game position and avoids a division by zero.
  if (viewport.width > 0 && viewport.height > 0) {
    // For example, x 320 in a viewport width of 640, with a game width of 800, gives 400;
    // fractions are cut toward zero.
    position_.x = static_cast<int>(static_cast<double>(x) / viewport.width * gameSize.width);
    position_.y = static_cast<int>(static_cast<double>(y) / viewport.height * gameSize.height);
  }
  return clamped;
}

void TMouseInput::ButtonDown(int button, bool control) {
  switch (button) {
    case kMouseLeft:
      // Ctrl with a left press reports a right press and leaves hold timing and double-click state
      // alone.
      if (control) {
        pending_ = eEvtMouseRightButtonDown;
      } else {
        leftHeld_ = true;
        holdStopwatch_.Restart();
        pending_ = eEvtMouseLeftButtonDown;
      }
      break;
    case kMouseRight: pending_ = eEvtMouseRightButtonDown; break;
    case kMouseMiddle: pending_ = eEvtMouseMiddleButtonDown; break;
    default: break;
  }
}

void TMouseInput::ButtonUp(int button, bool control) {
  switch (button) {
    case kMouseLeft:
      if (control) {
        pending_ = eEvtMouseRightButtonUp;
        break;
      }
      leftHeld_ = false;
      pending_ = eEvtMouseLeftButtonUp;
      // A release after the hold time reports a hold instead of an up, and is not counted as a
      // click.
      if (holdStopwatch_.Elapsed() >= holdTime_) {
        pending_ = eEvtMouseLeftButtonHold;
      } else {
        // Only a release that follows another click can be a double click.
        if (clickedBefore_ && doubleClickStopwatch_.Elapsed() < kDoubleClickMs)
          pending_ = eEvtMouseLeftButtonDoubleClick;
        // Each short release restarts the timer and keeps clickedBefore_ set, so a third quick
        // release is also a double click.
        doubleClickStopwatch_.Restart();
        clickedBefore_ = true;
      }
      break;
    case kMouseRight: pending_ = eEvtMouseRightButtonUp; break;
    case kMouseMiddle: pending_ = eEvtMouseMiddleButtonUp; break;
    default: break;
  }
}

void TMouseInput::Wheel(int verticalAmount) {
  // A zero amount leaves any waiting code in place.
  if (verticalAmount > 0) pending_ = eEvtMouseWheelUp;
  if (verticalAmount < 0) pending_ = eEvtMouseWheelDown;
}

bool TMouseInput::TakeHolding() {
  if (!leftHeld_ || holdStopwatch_.Elapsed() < holdTime_) return false;
  // Clearing the flag makes the hold fire once per press; ButtonUp also clears it.
  leftHeld_ = false;
  return true;
}

int TMouseInput::TakePending() {
  const int code = pending_;
  pending_ = 0;
  return code;
}
