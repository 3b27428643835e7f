// Typed accessor of Buttons objects: name texts, the enabled state from the
// button's condition and the tests for command buttons.
#pragma once

#include <string>

#include "kstables/kesObjRef.h"

// Values of ButtonType.
enum TButtonType : int {
  eButtonPlaceholder = 0,
  eButtonScrollUp = 1,
  eButtonScrollDown = 2,
  eButtonCommand = 3,
  eButtonActionArea = 4,
  eButtonCommandGroup = 5,
  eButtonCommandInGroup = 6,
};

// Values of ButtonCommandType.
enum TButtonCommandType : int { eButtonNormal = 0, eButtonCombined = 1, eButtonGive = 2 };

// Values of ButtonUse.
enum TButtonUse : int { eUseOnAll = 0, eUseOnCharacters = 1, eUseOnObjects = 2 };

class TTButton : public TKesObjRef {
 public:
  using TKesObjRef::TKesObjRef;

  // Texts in the current text language; empty for an empty button.
  std::string GetNameText() const;
  std::string GetConjunctionText() const;
  // The button's condition (true without one) differing from its negation.
  bool IsEnabled() const;
  // A command or a command inside a group.
  bool IsCommand() const;
  // The button is its interface's standard command.
  bool IsStandardCommand() const;
};
