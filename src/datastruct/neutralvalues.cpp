// The shared neutral answers.
#include "datastruct/neutralvalues.h"

namespace Neutral {
// Each answer is a function-local static, built once on first call (thread-safe since C++11) and
// handed out by a const reference that every caller shares.
const TObjectId& NoneId() {
  static const TObjectId id;
  return id;
}
const TUtf8String& Text() {
  static const TUtf8String text;
  return text;
}
const TPoint& Point() {
  static const TPoint point{0, 0};
  return point;
}
const TRect& Rect() {
  static const TRect rect{0, 0, 0, 0};
  return rect;
}
const TSprite& Sprite() {
  static const TSprite sprite;
  return sprite;
}
const TVText& TextList() {
  static const TVText list;
  return list;
}
}  // namespace Neutral
