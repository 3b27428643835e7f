// The range of positions a character can take. Scripts and savegames may
// write any int (a Lua 1e300 arrives as INT_MAX); the runtime subtracts,
// squares and steps positions in int and float arithmetic that stays exact
// and defined only well inside the int range. A million pixels is far beyond
// any scene, so a position held to it loses nothing a game can show.
#pragma once

#include <algorithm>

#include "baselib/geometry.h"

constexpr int kPositionLimit = 1000000;

inline TPoint ClampToPositionRange(const TPoint& point) {
  return {std::clamp(point.x, -kPositionLimit, kPositionLimit), std::clamp(point.y, -kPositionLimit, kPositionLimit)};
}
