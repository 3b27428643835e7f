// Room made in a list before the work that fills it: what fails for want
// of memory then fails before anything changed, and the adds that follow
// allocate nothing, so a value and its records go in together or not at
// all.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// Room for `count` more items, grown as adding them one at a time would
// grow the list, so that making room for each add in turn costs what
// growing by each does.
template <class T>
void MakeRoomFor(std::vector<T>& list, std::size_t count) {
  if (list.capacity() - list.size() >= count) return;
  list.reserve(std::max(list.size() + count, 2 * list.size()));
}
