// The game object: its callbacks and its (empty) typed accessor. The field
// ids are the xmlname constants; the schema is built by BuildGameTypeGroup.
#pragma once

#include "kstables/kesObjRef.h"

class TKestrovaneObject;

// Values of the enumerated game settings; scripts see them under the same
// names.
enum TGameFadeEffect : int {
  eFadeNo = 0,
  eFadeIn = 1,
  eFadeOut = 2,
  eFadeInAndOut = 3,
  eFadeToNew = 4,
  eShiftLeft = 5,
  eShiftRight = 6,
  eTunnelEffect = 7,
};
enum TGameCommandBehaviour : int {
  eSetStdCommandAlways = 0,
  eSetStdCommandNever = 1,
  eSetStdCommandOnSuccess = 2,
};
enum TGameTextOutput : int {
  eTextAndSpeechOutput = 0,
  eOnlySpeechOutput = 1,
  eOnlyTextOutput = 2,
};
enum TGameDrawActionText : int {
  eDrawNoActionText = 0,
  eDrawActionTextAtCurrentPos = 1,
  eDrawActionTextAtRect = 2,
};
enum TGameTextAlignment : int {
  eAlignLeft = 0,
  eAlignRight = 1,
  eAlignCentered = 2,
  eAlignLeftWithCenterPos = 3,
  eAlignRightWithCenterPos = 4,
  eAlignCenteredWithLeftPos = 5,
};
enum TGameDisableInteraction : int {
  eDisableInteractionNever = 0,
  eDisableInteractionCharacterAnim = 1,
  eDisableInteractionAlways = 2,
};
enum TGameContainerLayout : int {
  eMainContainer = 0,
  eSingleContainer = 1,
  eMultipleContainers = 2,
};
enum TGameTextureFilter : int {
  eLinearInterpolation = 0,
  eNearestNeighborInterpolation = 1,
  eTriLinearInterpolation = 2,
};
enum TDialogReturn : int {
  eDialogReturnToSame = 0,
  eDialogReturnToUpper = 1,
  eDialogReturnToEnd = 2,
};
enum TScriptType : int {
  eScriptTypeExecution = 0,
  eScriptTypeDefinition = 1,
};

// The five standard interface classes ("MainInterface", "Inventory",
// "SecondaryInterface", "OptionsInterface", "Miscellaneous"), in that order,
// made in the game object's interface classes; a new game and the update of
// games older than those classes both start from them.
TObjectList CreateInterfaceClasses(const TObjectHandle& game);

// New-object callback of the game object; also run by CreateNewGame.
void InitGameDefaults(TKestrovaneObject* game);
// After-read callback: savegame-only settings start from their defaults.
int InitGameStateDefaults(TKestrovaneObject* game);

class TTGame : public TKesObjRef {
 public:
  using TKesObjRef::TKesObjRef;
};
