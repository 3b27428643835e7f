// Conversion of a floating value from outside (scripts, stored files) to
// an int without undefined behaviour: truncated toward zero, held inside
// the 32-bit range, 0 for a NaN.
#pragma once

#include <cmath>
#include <limits>

inline int ClampToInt(double value) {
  // Inside the range the cast truncates toward zero and is defined; a NaN
  // fails both comparisons. Script getters pass every field id through here,
  // so the common case stays a compare and a cast.
  if (value >= static_cast<double>(std::numeric_limits<int>::min()) &&
      value <= static_cast<double>(std::numeric_limits<int>::max()))
    return static_cast<int>(value);
  if (std::isnan(value)) return 0;
  return value < 0 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
}
