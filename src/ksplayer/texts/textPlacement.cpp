// The placement of spoken texts and the balance of their speech.
#include "ksplayer/texts/textPlacement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// One axis of keeping the block inside the area: the start moves to the
// area's start, or back so the block ends one inside the area's far edge.
int64_t KeepInside(int64_t start, int64_t length, int64_t areaStart, int64_t areaLength) {
  if (start < areaStart) return areaStart;
  if (start + length - 1 > areaStart + areaLength - 1) return areaStart + areaLength - length - 1;
  return start;
}

int32_t Narrow(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

TPoint PlaceTextAboveSpeaker(const TRect& r, const TSize& s, const TRect& a) {
  // 64 bits: the rectangles come from stored sizes and scroll areas.
  int64_t x;
  int64_t y;
  if (int64_t{r.y} - s.height >= 0) {
    x = int64_t{r.x} + (r.width >> 1) - (s.width >> 1);
    y = int64_t{r.y} - s.height;
  } else {
    const int64_t roomLeft = int64_t{r.x} - a.x;
    const int64_t roomRight = int64_t{a.x} + a.width - r.x - r.width;
    x = roomLeft > roomRight ? int64_t{r.x} - s.width : int64_t{r.x} + r.width - 1;
    y = r.y;
  }
  x = KeepInside(x, s.width, a.x, a.width);
  y = KeepInside(y, s.height, a.y, a.height);
  return {Narrow(x + (s.width >> 1)), Narrow(y)};
}

int SpeakerBalance(int speakerX, int scrollX, int viewWidth, int panFactor) {
  if (viewWidth <= 0) return 0;
  const double x = std::clamp<double>(static_cast<double>(speakerX) - scrollX, 0.0, viewWidth);
  const int64_t balance = static_cast<int64_t>(std::trunc(x / (viewWidth / 200.0) - 100.0));
  return Narrow(balance * panFactor / 100);
}
