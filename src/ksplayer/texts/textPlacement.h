// Where a spoken text stands and from which side its speech sounds: the
// block above the speaker (or beside him when there is no room above), kept
// inside the area the text may use, and the stereo balance of the speaker's
// place in the view. Plain geometry, so the rules can be checked on their own.
#pragma once

#include "baselib/geometry.h"

// The anchor of a text block of the given size said by a speaker drawn in
// speakerRect, within area: the block's horizontal centre and its top.
// Above the speaker when the block fits above the rectangle's top (y >= 0),
// otherwise beside him at his top, on the side with more room; then moved
// inside the area, ending at the latest one column (row) inside its far edge.
TPoint PlaceTextAboveSpeaker(const TRect& speakerRect, const TSize& block, const TRect& area);

// The speech balance of a speaker at scene x: -100 at the view's left edge,
// 0 in its middle, 100 at its right edge, scaled by panFactor percent. A view
// without width has no sides: 0.
int SpeakerBalance(int speakerX, int scrollX, int viewWidth, int panFactor);
