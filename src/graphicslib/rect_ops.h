// Rectangle arithmetic the graphics code shares, on the program-wide
// TPoint/TRect records, and the float rectangle sprites are drawn into.
// Rectangles that only touch at an edge do not meet.
#pragma once

#include <algorithm>
#include <cstdint>

#include "baselib/geometry.h"

// A destination rectangle in render coordinates; scaled sprites are placed
// with sub-pixel precision.
struct TRectF {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  friend bool operator==(const TRectF&, const TRectF&) = default;
};

// Whether inner lies completely inside outer.
inline bool RectContains(const TRect& outer, const TRect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

inline bool RectContainsPoint(const TRect& r, const TPoint& p) {
  return p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height;
}

inline bool RectsIntersect(const TRect& a, const TRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// out becomes the common part of a and b (all zero when they do not meet);
// answers whether they meet.
inline bool IntersectRect(TRect& out, const TRect& a, const TRect& b) {
  const int left = std::max(a.x, b.x);
  const int top = std::max(a.y, b.y);
  const int right = std::min(a.x + a.width, b.x + b.width);
  const int bottom = std::min(a.y + a.height, b.y + b.height);
  if (right <= left || bottom <= top) {
    out = {};
    return false;
  }
  out = {left, top, right - left, bottom - top};
  return true;
}
