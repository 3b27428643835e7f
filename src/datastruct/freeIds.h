// The ids a table hands out: 1 up to the top of the 24-bit range. Once its
// counter reached the top, a table takes the lowest id no object holds.
#pragma once

#include <cstdint>

#include "datastruct/int24.h"

inline constexpr int32_t kFirstObjectId = 1;

// The lowest id from 1 up that is none of `ascendingIds` (sorted, as a
// table keeps its objects); -1 when every id up to kInt24Max is taken.
template <class TIds>
int32_t LowestFreeId(const TIds& ascendingIds) {
  int64_t wanted = kFirstObjectId;
  for (const int32_t id : ascendingIds) {
    if (id < wanted) continue;
    if (id > wanted) break;
    ++wanted;
  }
  return wanted <= kInt24Max ? static_cast<int32_t>(wanted) : -1;
}
