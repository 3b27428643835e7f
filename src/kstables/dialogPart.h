// Typed accessor of DialogParts objects: a part's text numbered by its place
// in the dialog tree.
#pragma once

#include <string>

#include "kstables/kesObjRef.h"

// Values of DialogPartReturn.
enum TDialogReturn : int { eDialogReturnToSame = 0, eDialogReturnToUpper = 1, eDialogReturnToEnd = 2 };

class TTDialogPart : public TKesObjRef {
 public:
  using TKesObjRef::TKesObjRef;

  // "2.1.3. text": the part's 1-based positions from the outermost dialog
  // inwards, a space and its text in the current language, cut to 77
  // characters and "..." when longer than 80.
  std::string GetNumberedText() const;
};
