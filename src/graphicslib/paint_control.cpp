// Scroll clamping and the current paint control.
#include "graphicslib/paint_control.h"

#include <cstdint>

namespace {
// Main thread only, like all painting.
TPaintControl* currentPaintControl = nullptr;

// Clamps one axis in single precision: the upper limit is tested first, so a
// view larger than the bounds always ends at the bounds' start.
float ClampScroll(float position, int boundsStart, int boundsLength, int viewLength) {
  const float start = static_cast<float>(boundsStart);
  const float length = static_cast<float>(boundsLength);
  const float view = static_cast<float>(viewLength);
  if (view + position > start + length - 1) position = start + length - view;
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
  // The far edge is tested with the position as given, before its reset; in
  // 64 bits, since scroll regions come from game data.
  const int64_t right = static_cast<int64_t>(bounds.x) + bounds.width - 1;
  const int64_t bottom = static_cast<int64_t>(bounds.y) + bounds.height - 1;
  if (bounds.x < 0 || bounds.x > width) clamped.x = 0;
  if (right < 0 || right > width) clamped.width = width;
  if (bounds.y < 0 || bounds.y > height) clamped.y = 0;
  if (bottom < 0 || bottom > height) clamped.height = height;
  bounds_ = clamped;
  SetScrollX(static_cast<float>(exactScrollX_));
  SetScrollY(static_cast<float>(exactScrollY_));
}

void TPaintControl::ResetScrollBounds(int width, int height) {
  bounds_ = {0, 0, width, height};
  contentWidth_ = width;
  contentHeight_ = height;
}
