// Typed accessor of Dialogs objects; no operations of its own.
#pragma once

#include "kstables/kesObjRef.h"

class TTDialog : public TKesObjRef {
 public:
  using TKesObjRef::TKesObjRef;
};
