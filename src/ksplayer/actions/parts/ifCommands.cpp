// If-blocks: the tests that open them and ELSE, which ends a true branch.
// A test that fails opens a false block; the interpreter then passes over
// the parts up to the block's own ELSE or END_IF. The game state the tests
// read is the game object's mirror of it (current character, shown scene,
// active command, object under the cursor), so they need no run-time object.
#include "datastruct/datagrp.h"
#include "ksplayer/actions/actionCall.h"
#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/actions/parts/controlCommands.h"
#include "ksplayer/gameControl.h"
#include "kstables/condition.h"
#include "kstables/gameXmlNames.h"
#include "kstables/tableIds.h"
#include "kstables/text.h"

using namespace xmlname;

namespace {

void Else(TActionCall& call) {
  // Reached while executing: the true branch is done.
  call.OpenFalseBlock();
}

void EndIf(TActionCall&) {}

bool CompareValues(int op, int left, int right) {
  switch (op) {
    case 0: return left == right;
    case 1: return left != right;
    case 2: return left <= right;
    case 3: return left < right;
    case 4: return left >= right;
    case 5: return left > right;
    default: return true;
  }
}

void IfValue(TActionCall& call) {
  const TObjectHandle right = call.AltLink();
  call.Test(CompareValues(call.Int(), ReadValue(call.Link()), right.IsNull() ? call.AltInt() : ReadValue(right)));
}

// Without a current character no Link is the current character.
void IfCurrentCharacter(TActionCall& call) {
  const TObjectHandle current = call.Game().GetLink(GameCurrentCharacter);
  call.Test(!current.IsNull() && call.Link() == current);
}

// The character of Link: Link itself when it is a character, else the
// current character.
void IfCharacterInScene(TActionCall& call) {
  const TObjectHandle game = call.Game();
  TObjectHandle character = call.Link();
  if (character.IsNull() || character.GetObjectId().GetTableId() != eCharacters)
    character = game.GetLink(GameCurrentCharacter);
  TObjectHandle scene = call.AltLink();
  if (scene.IsNull()) scene = game.GetLink(GameCurrentScene);
  call.Test(!character.IsNull() && character.GetLink(CharacterScene) == scene);
}

void IfLanguage(TActionCall& call) {
  call.Test(call.Link().GetObjectId().GetObjectId() == GetTextLanguageId());
}

void IfCommand(TActionCall& call) { call.Test(call.Link() == call.Game().GetLink(GameActiveCommand)); }

void IfCurrentObject(TActionCall& call) {
  const TObjectHandle object = call.Game().GetLink(GameCurrentObject);
  const int table = object.IsNull() ? -2 : object.GetObjectId().GetTableId();
  switch (call.Int()) {
    case 0: call.Test(!object.IsNull()); break;
    case 1: call.Test(object.IsNull()); break;
    case 2: call.Test(table == eObjects && !object.GetBool(ObjectIsItem)); break;
    case 3: call.Test(table == eObjects && object.GetBool(ObjectIsItem)); break;
    case 4: call.Test(table == eCharacters); break;
    default: break;
  }
}

void IfSavegameExists(TActionCall& call) {
  int code;
  switch (call.Int()) {
    case 0: code = -1; break;  // the savegame selected in the menu
    case 1: code = -2; break;  // the one under the mouse
    case 2: code = -3; break;  // any savegame file
    case 3: code = call.AltInt(); break;
    default: return;
  }
  TGameControl* control = GetGameControl();
  call.Test(control && control->SavegameExists(code));
}

void IfCondition(TActionCall& call) {
  call.Test(TTCondition(call.Link()).Evaluate() == (call.Int() == 0));
}

}  // namespace

void RegisterIfCommands(TActionCommandGroupRegistrar& group) {
  group.Add(eCmdElse, &Else);
  group.Add(eCmdEndIf, &EndIf);
  group.Add(eCmdIfValue, &IfValue);
  group.Add(eCmdIfCurrentCharacter, &IfCurrentCharacter);
  group.Add(eCmdIfCharacterInScene, &IfCharacterInScene);
  group.Add(eCmdIfLanguage, &IfLanguage);
  group.Add(eCmdIfCommand, &IfCommand);
  group.Add(eCmdIfCurrentObject, &IfCurrentObject);
  group.Add(eCmdIfSavegameExists, &IfSavegameExists);
  group.Add(eCmdIfCondition, &IfCondition);
}
