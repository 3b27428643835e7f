// Typed accessor of Sprites objects (stand-alone pictures).
#pragma once

#include "baselib/geometry.h"
#include "kstables/kesObjRef.h"

class TTSprite : public TKesObjRef {
 public:
  using TKesObjRef::TKesObjRef;

  // Moves the stored sprite to the point, keeping its scale.
  void SetPosition(TPoint position);
};
