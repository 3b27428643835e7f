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
  // inclusive. Rectangles come from stored files, so the sum is taken in 64
  // bits and wraps like 32-bit arithmetic instead of overflowing.
  constexpr int32_t Right() const { return FarEdge(x, width); }
  constexpr int32_t Bottom() const { return FarEdge(y, height); }
  friend bool operator==(const TRect&, const TRect&) = default;

 private:
  static constexpr int32_t FarEdge(int32_t start, int32_t extent) {
    return static_cast<int32_t>(static_cast<int64_t>(start) + extent - 1);
  }
};
