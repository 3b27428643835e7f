// Scroll clamping and the current paint control.
#include "graphicslib/paint_control.h"

namespace {
// Main thread only, like all painting.
TPaintControl* currentPaintControl = nullptr;

// Clamps one axis in single precision: the upper limit is tested first, so a
// view larger than the bounds always ends at the bounds' start.
float ClampScroll(float position, int boundsStart, int boundsLength, int viewLength) {
  if (static_cast<float>(viewLength) + position > static_cast<float>(boundsStart + boundsLength - 1))
    position = static_cast<float>(boundsStart + boundsLength - viewLength);
  if (position < static_cast<float>(boundsStart)) position = static_cast<float>(boundsStart);
  return position;
}
}  // namespace

TPaintControl::~TPaintControl() {
  if (currentPaintControl == this) currentPaintControl = nullptr;
}

void TPaintControl::SetCurrent() { currentPaintControl = this; }

TPaintControl* TPaintControl::GetCurrent() { return currentPaintControl; }

void TPaintControl::InitSize(int width, int height) {
  exactScrollX_ = exactScrollY_ = 0;
  scrollX_ = scrollY_ = 0;
  offsetX_ = offsetY_ = 0;
  bounds_ = {0, 0, width, height};
  contentWidth_ = viewWidth_ = width;
  contentHeight_ = viewHeight_ = height;
}

void TPaintControl::SetScrollX(float x) {
  x = ClampScroll(x, bounds_.x, bounds_.width, viewWidth_);
  scrollX_ = static_cast<int>(x);
  exactScrollX_ = x;
}

void TPaintControl::SetScrollY(float y) {
  y = ClampScroll(y, bounds_.y, bounds_.height, viewHeight_);
  scrollY_ = static_cast<int>(y);
  exactScrollY_ = y;
}

void TPaintControl::SetScrollPosition(const TPoint& position) {
  scrollX_ = position.x;
  scrollY_ = position.y;
  exactScrollX_ = position.x;
  exactScrollY_ = position.y;
}

void TPaintControl::SetScrollBounds(const TRect& bounds, int width, int height) {
  contentWidth_ = width;
  contentHeight_ = height;
  TRect clamped = bounds;
  if (bounds.x < 0 || bounds.x > width) clamped.x = 0;
  // The far edge is tested with the position as given, before its reset.
  if (bounds.x + bounds.width - 1 < 0 || bounds.x + bounds.width - 1 > width) clamped.width = width;
  if (bounds.y < 0 || bounds.y > height) clamped.y = 0;
  if (bounds.y + bounds.height - 1 < 0 || bounds.y + bounds.height - 1 > height) clamped.height = height;
  bounds_ = clamped;
  SetScrollX(static_cast<float>(exactScrollX_));
  SetScrollY(static_cast<float>(exactScrollY_));
}

void TPaintControl::ResetScrollBounds(int width, int height) {
  bounds_ = {0, 0, width, height};
  contentWidth_ = width;
  contentHeight_ = height;
}
