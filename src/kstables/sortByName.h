// The by-name order in which tools and the debug console list objects:
// byte-wise with the unnamed first, objects of the same name kept in the
// order they came in.
#pragma once

#include <algorithm>

#include "datastruct/objecthandle.h"

inline void SortByName(TObjectList& objects) {
  std::stable_sort(objects.begin(), objects.end(), [](const TObjectHandle& a, const TObjectHandle& b) {
    return a.GetName().Compare(b.GetName()) < 0;
  });
}
