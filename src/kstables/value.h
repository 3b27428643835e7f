// Typed accessor of Values objects: a game variable whose integer can be
// drawn at random from a range.
#pragma once

#include "kstables/kesObjRef.h"

class TTValue : public TKesObjRef {
 public:
  using TKesObjRef::TKesObjRef;

  // ValueInt := a number of the game random generator in min..max (both
  // included). Reversed bounds are taken in ascending order; the whole int
  // range is allowed.
  void SetRandom(int min, int max);
};

// A draw r (0 or more) mapped into min..max without overflow or a zero
// modulus; the bounds may come in either order.
int RandomInRange(int min, int max, int r);
