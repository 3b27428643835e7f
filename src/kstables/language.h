// Typed accessors of Languages and TextLanguages objects.
#pragma once

#include "kstables/kesObjRef.h"

class TTLanguage : public TKesObjRef {
 public:
  using TKesObjRef::TKesObjRef;
};

class TTTextLanguage : public TKesObjRef {
 public:
  using TKesObjRef::TKesObjRef;
};
