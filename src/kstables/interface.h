// Typed accessor of Interfaces objects: cycling the active command.
#pragma once

#include "kstables/kesObjRef.h"

// Values of InterfaceDisplacement (the ones between are placements the
// interface code knows by number).
enum TInterfaceDisplacement : int { eInterfaceDisplacementTop = 0, eInterfaceDisplacementRelative = 5 };

class TTInterface : public TKesObjRef {
 public:
  using TKesObjRef::TKesObjRef;

  // Makes the next enabled command button after the active one (wrapping
  // around) the active command; nothing changes without an active command
  // among the buttons or without another usable one.
  void SelectNextCommand();
};
