// Typed accessor of Objects objects (scene objects and items).
#pragma once

#include <string>

#include "kstables/kesObjRef.h"

class TTObject : public TKesObjRef {
 public:
  using TKesObjRef::TKesObjRef;

  // The object's name text in the current text language; empty without one.
  std::string GetNameText() const;
};
