// The shared values that invalid objects and empty handles answer by
// reference: made once, never written.
#pragma once

#include "datastruct/valuetypes.h"

namespace Neutral {
const TObjectId& NoneId();
const TUtf8String& Text();
const TPoint& Point();
const TRect& Rect();
const TSprite& Sprite();
const TVText& TextList();
}  // namespace Neutral
