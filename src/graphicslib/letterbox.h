// Where the game's render surface appears in a window of any size: scaled to
// fit with its aspect kept, centred, black bars on the remaining sides.
#pragma once

#include "baselib/geometry.h"

// A render or window side of 0 or less gives the whole window.
TRect ComputeLetterbox(const TSize& window, const TSize& render);

// The smallest power of two of at least 4 that is not below size.
int PowerOfTwoAtLeast(int size);
