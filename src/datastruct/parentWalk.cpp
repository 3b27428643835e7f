// The bounded walk up the parents (Brent's cycle finding).
#include "datastruct/parentWalk.h"

#include <utility>

#include "datastruct/kestrovaneobject.h"

bool TParentWalk::Up() {
  TObjectHandle parent = current_.GetParent();
  if (parent.IsNull() || parent.Get() == marker_) return false;
  if (++steps_ == leg_) {
    marker_ = parent.Get();
    leg_ *= 2;
    steps_ = 0;
  }
  current_ = std::move(parent);
  return true;
}
