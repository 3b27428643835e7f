// Test helper: a game state of 5,000 objects, as a game that has run a
// while holds it, for the savegame tests and benchmarks.
#pragma once

#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"

// 5,000 objects whose savegame state is written: scene objects, conditions,
// values and dialog parts of the project, and running copies of actions,
// animations and texts.
inline void BuildGameStateOf5000Objects(TKestrovaneGame& game) {
  using namespace xmlname;
  TObjectHandle root = game.GetGameObject();
  root.SetString(GameSaveGameName, "Harbour 3.4.2021, 9:05h", kWriteOnChange);
  root.SetPath(GameComposedFile, "demo.kes", kWriteOnChange);
  for (int s = 0; s < 50; ++s) {
    TObjectHandle scene = game.CreateObject(eScenes, root, GameSceneLinks);
    for (int i = 0; i < 40; ++i) {
      TObjectHandle object = game.CreateObject(eObjects, scene, SceneObjects);
      object.SetInt(ObjectVisibility, i, kWriteOnChange);
    }
  }
  TObjectHandle dialog = game.CreateObject(eDialogs, {}, -1);
  for (int i = 0; i < 500; ++i) {
    game.CreateObject(eConditions, {}, -1).SetBool(ConditionValue, i & 1, kWriteOnChange);
    game.CreateObject(eValues, {}, -1).SetInt(ValueInt, i, kWriteOnChange);
  }
  for (int i = 0; i < 300; ++i) game.CreateObject(eDialogParts, dialog, DialogDialogParts);
  for (int i = 0; i < 700; ++i) {
    TObjectHandle action = game.CreateObject(eActions, root, GameActions);
    game.CreateActiveObject(eActiveActions, action).SetInt(ActionPauseTime, i, kWriteOnChange);
    TObjectHandle animation = game.CreateObject(eAnimations, {}, -1);
    game.CreateActiveObject(eActiveAnimations, animation).SetInt(AnimationCurrentSpriteIndex, i, kWriteOnChange);
  }
  for (int i = 0; i < 300; ++i) {
    TObjectHandle text = game.CreateObject(eTexts, {}, -1);
    game.CreateActiveObject(eActiveTexts, text).SetString(TextCurrentText, "Hello there", kWriteOnChange);
  }
}
