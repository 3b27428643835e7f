// Conversion of a floating value from outside (scripts, stored files) to
// an int without undefined behaviour: truncated toward zero, held inside
// the 32-bit range, 0 for a NaN.
#pragma once

#include <cmath>
#include <limits>

inline int ClampToInt(double value) {
  if (std::isnan(value)) return 0;
  value = std::trunc(value);
  if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(value);
}
