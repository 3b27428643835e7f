// Typed accessor of Points objects, used by the way finding.
#pragma once

#include "kstables/kesObjRef.h"

class TTPoint : public TKesObjRef {
 public:
  using TKesObjRef::TKesObjRef;
};
