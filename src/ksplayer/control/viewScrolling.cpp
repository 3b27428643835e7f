// The arithmetic of the scene view's scrolling.
#include "ksplayer/control/viewScrolling.h"

#include <cmath>

namespace {

// Halves round toward minus infinity, also for negative values.
int FloorHalf(int value) { return static_cast<int>(std::floor(value / 2.0)); }

// Inclusive at both ends, so Between(d, 91, 269) holds for 91 and 269 but not for 90 or 270; the
// direction tests below depend on these exact bounds.
bool Between(int value, int low, int high) { return value >= low && value <= high; }

// One axis of the scroll to a point: towards the target, stopping on it.
bool StepAxisTowards(double position, int content, int view, int target, double step, double& moved) {
  // Moves forward only while the content still reaches past the view's far edge and the target
  // lies ahead. For example, position 100, step 4 and target 102 give next = 104; 104 > 102, so
  // the axis lands exactly on 102 instead of overshooting.
  if (content > view + position && target > position) {
    const double next = position + step;
    moved = static_cast<int>(next) > target ? target : next;
    return true;
  }
  // Moves back only while the view is not already at 0; the clamp to target mirrors the forward
  // case, so the truncated position never passes the target.
  if (position > 0 && position > target) {
    const double next = position - step;
    moved = static_cast<int>(next) < target ? target : next;
    return true;
  }
  // Neither case applies, so the axis stays put and reports no movement.
  moved = position;
  return false;
}

}  // namespace

TRect ScrollRectOf(const TScrollCharacter& character) {
  const TRect& rect = character.drawRect;
  // With no drawn area, the border tests use the bare position as a zero-sized rectangle.
  if (rect.width <= 0 || rect.height <= 0) return {character.position.x, character.position.y, 0, 0};
  return rect;
}

double ScrollStepSize(int elapsedMs, float pixelsPerMs) {
  // A pause of more than 500 ms gives a single pixel, so the view does not jump after a stall.
  // Otherwise, 16 ms at 0.25 px/ms gives 4.0; exactly 500 ms still uses time times speed.
  if (elapsedMs > kScrollPauseMs) return 1.0;
  return elapsedMs * static_cast<double>(pixelsPerMs);
}

TScrollToStep StepScrollTo(const TScrollView& view, const TPoint& target, double step) {
  TScrollToStep result;
  // The two axes are independent, so one can reach its target or edge while the other keeps
  // moving.
  result.movedX = StepAxisTowards(view.x, view.contentWidth, view.viewWidth, target.x, step, result.x);
  result.movedY = StepAxisTowards(view.y, view.contentHeight, view.viewHeight, target.y, step, result.y);
  return result;
}

void UpdateFollowDirections(const TScrollView& view, const TScrollCharacter& character, int horizontalDistance,
                            int verticalDistance, int& horizontal, int& vertical) {
  const TRect r = ScrollRectOf(character);
  const int d = character.direction;
  const bool still = !character.moving;
  const double x = view.x, y = view.y;
  const int vw = view.viewWidth, vh = view.viewHeight;

  // A direction starts only from kScrollNone. Right starts when the character's right edge plus
  // the distance, in view coordinates, passes the view width and the character is not heading left
  // or is standing. With x 0, view width 640 and rect x 600, width 40: 639 + 50 - 0 = 689 > 640.
  if (horizontal == kScrollNone) {
    if (view.contentWidth > vw + x && r.x + r.width - 1 + horizontalDistance - x > vw && (!Between(d, 91, 269) || still))
      horizontal = kScrollRight;
    else if (x > 0 && r.x - horizontalDistance - x < 0 && (Between(d, 90, 270) || still))
      horizontal = kScrollLeft;
  } else if (horizontal == kScrollRight) {
    // Right is cancelled only by walking with a direction in 91..269. Left (below) is cancelled
    // only by below 90 or above 270, so walking straight up or down keeps either one running.
    if (character.moving && Between(d, 91, 269)) horizontal = kScrollNone;
  } else if (character.moving && (d < 90 || d > 270)) {
    horizontal = kScrollNone;
  }

  // Up is tested before down, so a character that crosses both borders starts scrolling up; the
  // direction tests allow 0..180 for up and 180..360 for down.
  if (vertical == kScrollNone) {
    if (y > 0 && r.y - verticalDistance - y < 0 && (d <= 180 || still))
      vertical = kScrollUp;
    else if (view.contentHeight > vh + y && r.y + r.height - 1 + verticalDistance - y > vh && (d >= 180 || still))
      vertical = kScrollDown;
  } else if (vertical == kScrollUp) {
    // Up stops when walking downward (181..359); down stops when walking upward (1..179), so
    // horizontal walking keeps both.
    if (character.moving && Between(d, 181, 359)) vertical = kScrollNone;
  } else if (character.moving && Between(d, 1, 179)) {
    vertical = kScrollNone;
  }
}

bool StepFollowDirections(const TScrollView& view, const TScrollCharacter& character, double step, int& horizontal,
                          int& vertical, double& x, double& y) {
  const TRect r = ScrollRectOf(character);
  const int px = character.position.x;
  const int vw = view.viewWidth, vh = view.viewHeight;
  // Both outputs start at the current position, so an axis without a direction returns the view's
  // own value.
  x = view.x;
  y = view.y;
  bool moved = false;
  if (horizontal == kScrollLeft) {
    // Left continues while the character's position.x lies left of the view's middle (view.x +
    // half the width); this test uses the position, not the drawn rectangle.
    if (view.x > 0 && px - FloorHalf(vw) - view.x < 0) {
      x = view.x - step;
      moved = true;
    } else {
      horizontal = kScrollNone;
    }
  } else if (horizontal == kScrollRight) {
    // With width 640, view.x 100 and px 500: 320 + 500 - 100 = 720 > 640, so the view steps right.
    // At px 420 the sum is exactly 640 and the direction ends.
    if (view.contentWidth > vw + view.x && FloorHalf(vw) + px - view.x > vw) {
      x = view.x + step;
      moved = true;
    } else {
      horizontal = kScrollNone;
    }
  }
  // Vertical middle of the rectangle, rounded down: y 100 and height 50 give floor(249 / 2) = 124.
  // An empty rectangle gives y - 1.
  const int middle = static_cast<int>(std::floor((2.0 * r.y - 1 + r.height) / 2.0));
  if (vertical == kScrollUp) {
    if (view.y > 0 && middle - FloorHalf(vh) - view.y < 0) {
      y = view.y - step;
      moved = true;
    } else {
      vertical = kScrollNone;
    }
  } else if (vertical == kScrollDown) {
    if (view.contentHeight > vh + view.y && middle + FloorHalf(vh) - view.y > vh) {
      y = view.y + step;
      moved = true;
    } else {
      vertical = kScrollNone;
    }
  }
  // True if either axis stepped; a direction that was just cleared does not count.
  return moved;
}

void StartFollowDirections(const TScrollView& view, const TScrollCharacter& character, int horizontalDistance,
                           int verticalDistance, int& horizontal, int& vertical) {
  const TRect r = ScrollRectOf(character);
  const double x = view.x, y = view.y;
  const int vw = view.viewWidth, vh = view.viewHeight;
  // The same border tests as UpdateFollowDirections but without any heading checks; right is
  // tested before left and up before down, and fields with no passing test keep their value.
  if (view.contentWidth > vw + x && vw < r.x + r.width + horizontalDistance - 1 - x)
    horizontal = kScrollRight;
  else if (x > 0 && r.x - horizontalDistance - x < 0)
    horizontal = kScrollLeft;
  if (y > 0 && r.y - verticalDistance - y < 0)
    vertical = kScrollUp;
  else if (view.contentHeight > vh + y && vh < r.y + r.height + verticalDistance - 1 - y)
    vertical = kScrollDown;
}

TPoint CenteredScrollPosition(const TScrollView& view, const TScrollCharacter& character) {
  const TRect& rect = character.drawRect;
  // Horizontal centring always uses position.x. Vertical centring uses the drawn rectangle's
  // middle when it has area: view height 480, rect y 300 and height 100 give 300 + 50 - 240 = 110.
  const int x = character.position.x - FloorHalf(view.viewWidth);
  const int y = rect.width <= 0 || rect.height <= 0 ? character.position.y - FloorHalf(view.viewHeight)
                                                    : rect.y + FloorHalf(rect.height) - FloorHalf(view.viewHeight);
  return {x, y};
}
