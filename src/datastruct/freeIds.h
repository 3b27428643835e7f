// The ids a table hands out: 1 up to the top of the 24-bit range. Once its
// counter reached the top, a table takes the lowest id no object holds.
#pragma once

#include <cstdint>
#include <functional>

#include "datastruct/int24.h"

inline constexpr int32_t kFirstObjectId = 1;

// The lowest id from 1 up that is the id of none of `ascending` (sorted by
// id, as a table keeps its objects; `idOf` tells an item's id); -1 when
// every id up to kInt24Max is taken.
template <class TItems, class TIdOf = std::identity>
int32_t LowestFreeId(const TItems& ascending, TIdOf idOf = {}) {
  int64_t wanted = kFirstObjectId;
  for (const auto& item : ascending) {
    const int32_t id = idOf(item);
    if (id < wanted) continue;
    if (id > wanted) break;
    ++wanted;
  }
  return wanted <= kInt24Max ? static_cast<int32_t>(wanted) : -1;
}
