// The point, size and rectangle records passed between subsystems. They are
// plain 32-bit integer records; the data store keeps points and rectangles in
// exactly this member order.
#pragma once

#include <cstdint>

struct TPoint {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

struct TRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  // Wherever a rectangle is shown or written as corners, the far edges are
  // inclusive.
  int32_t Right() const { return x + width - 1; }
  int32_t Bottom() const { return y + height - 1; }
  friend bool operator==(const TRect&, const TRect&) = default;
};
