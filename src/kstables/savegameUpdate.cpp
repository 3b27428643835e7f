// The state upgrade of savegames written by older versions: each step
// applies when the stored version is below its threshold. Writes to fields
// that the schemas of the stored version do not declare are logged and
// ignored by the store. A load refuses a state older than the version
// update takes before this runs, so the steps below that version serve
// only a caller that upgrades such a state's objects itself; they stay, as
// the whole table of steps is this function's contract.
#include "datastruct/datagrp.h"
#include "datastruct/objecthandle.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "kstables/versionSteps.h"

namespace {

using namespace xmlname;
using versionsteps::ForEachObject;

void AnimationsBelow42(TObjectHandle& animation) {
  animation.SetBool(PlayOppositeDirection, animation.GetBool(AnimationOppositeDirection), kWriteOnChange);
  animation.SetInt(FrameCount, 0, kWriteOnChange);
}

void CharactersBelow47(TObjectHandle& character) {
  for (int field : {CharacterInterfaceAlpha, CharacterInventoryAlpha, CharacterAlpha, CharacterDestAlpha})
    character.SetInt(field, 100, kWriteOnChange);
  character.SetInt(CharacterTimeToDestAlpha, 0, kWriteOnChange);
}

void ActiveTextsBelow125(TObjectHandle& text) { text.AddLink(TextOwner, text.GetLink(TextSpeaker), true); }

void ActiveAnimationsBelow133(TObjectHandle& animation) {
  animation.SetBool(AnimationStartedByUser, true, kWriteOnChange);
}

void ActiveTextsBelow155(TObjectHandle& text) { text.SetInt(TextAlignment, 0, kWriteOnChange); }

}  // namespace

bool TKestrovaneGame::UpdateSavegameVersion(int storedVersion) {
  TObjectHandle game = GetGameObject();
  if (storedVersion < 42) ForEachObject(*this, eAnimations, AnimationsBelow42);
  if (storedVersion < 47) {
    ForEachObject(*this, eCharacters, CharactersBelow47);
    game.SetInt(GameSceneBrightness, 100, kWriteNotifyOnChange);
  }
  if (storedVersion < 50) game.SetBool(GameScrollCenterCharacter, true, kWriteOnChange);
  if (storedVersion < 59) game.SetInt(GameTextOutput, 0, kWriteOnChange);
  if (storedVersion < 125) ForEachObject(*this, eActiveTexts, ActiveTextsBelow125);
  if (storedVersion < 133) ForEachObject(*this, eActiveAnimations, ActiveAnimationsBelow133);
  if (storedVersion < 155) ForEachObject(*this, eActiveTexts, ActiveTextsBelow155);
  return true;
}
