// The range of positions a character can take and a way point is read in.
// Projects, scripts and savegames may write any int (a Lua 1e300 arrives as
// INT_MAX); the runtime subtracts, squares, sums and steps positions in int
// and float arithmetic that stays exact and defined only well inside the int
// range. A million pixels is far beyond any scene, so a position held to it
// loses nothing a game can show. It lives with the way finder, the lowest
// layer that needs it.
#pragma once

#include <algorithm>

#include "baselib/geometry.h"

constexpr int kPositionLimit = 1000000;

inline TPoint ClampToPositionRange(const TPoint& point) {
  return {std::clamp(point.x, -kPositionLimit, kPositionLimit), std::clamp(point.y, -kPositionLimit, kPositionLimit)};
}
