// A walk up an object's parents. Parents come from files (a savegame, a
// project another program wrote) and may be damaged into a circle; the walk
// notices when it comes round, so a search up the parents always ends.
#pragma once

#include <cstddef>

#include "datastruct/objecthandle.h"

// Never goes on for ever: Up answers false at the top, at a parent that is
// no valid object, and once the walk has come round to an object it passed
// (a cycle is found within twice its length and what leads to it, without
// keeping the objects passed).
class TParentWalk {
 public:
  // Starts at the object itself.
  explicit TParentWalk(const TObjectHandle& start) : current_(start), marker_(start.Get()) {}

  // Moves to the current object's parent; false (staying put) when there
  // is none to move to.
  bool Up();
  const TObjectHandle& Current() const { return current_; }

 private:
  TObjectHandle current_;
  // Brent's marker: an object passed, moved ahead at every power of two.
  const TKestrovaneObject* marker_;
  size_t leg_ = 1;
  size_t steps_ = 0;
};

// The nearest ancestor (not the object itself) for which `wanted` holds;
// empty when none does.
template <class TWanted>
TObjectHandle FindAncestor(const TObjectHandle& object, TWanted wanted) {
  TParentWalk walk(object);
  while (walk.Up())
    if (wanted(walk.Current())) return walk.Current();
  return TObjectHandle();
}
