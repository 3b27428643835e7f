// The running game the savegame fuzzer loads into, and its seeds are made
// from: a scene with objects, an interface with buttons, a character with
// items and a dialog whose line has an action of its own, texts and running
// copies of actions, animations and texts.
#pragma once

#include "datastruct/datagrp.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"

inline void BuildSavegameProject(TKestrovaneGame& game) {
  using namespace xmlname;
  TObjectHandle root = game.GetGameObject();
  root.SetPath(GameComposedFile, "demo.kes", kWriteOnChange);
  TObjectHandle scene = game.CreateObject(eScenes, root, GameSceneLinks);
  root.AddLink(GameCurrentScene, scene, false);
  TObjectHandle character = game.CreateObject(eCharacters, root, GameCharacterLinks);
  root.AddLink(GameCurrentCharacter, character, false);
  TObjectHandle bar = game.CreateObject(eInterfaces, root, GameInterfaces);
  for (int i = 0; i < 4; ++i) {
    TObjectHandle object = game.CreateObject(eObjects, scene, SceneObjects);
    object.SetInt(ObjectVisibility, 50 + i, kWriteOnChange);
    TObjectHandle item = game.CreateObject(eObjects, root, GameItems);
    character.AddLink(CharacterItems, item, false);
    TObjectHandle button = game.CreateObject(eButtons, bar, InterfaceButtons);
    button.SetInt(ButtonType, i, kWriteOnChange);
    TObjectHandle action = game.CreateObject(eActions, root, GameActions);
    TObjectHandle running = game.CreateActiveObject(eActiveActions, action);
    running.SetInt(ActionActionPartIndex, i, kWriteOnChange);
    TObjectHandle animation = game.CreateObject(eAnimations, object, ObjectAnimations);
    game.CreateActiveObject(eActiveAnimations, animation).SetInt(AnimationCurrentSpriteIndex, i, kWriteOnChange);
    TObjectHandle text = game.CreateObject(eTexts, {}, -1);
    game.CreateActiveObject(eActiveTexts, text).SetString(TextCurrentText, "Hello", kWriteOnChange);
  }
  TObjectHandle dialog = game.CreateObject(eDialogs, character, CharacterDialogs);
  TObjectHandle line = game.CreateObject(eDialogParts, dialog, DialogDialogParts);
  line.SetBool(DialogPartAvailable, true, kWriteOnChange);
  game.CreateObject(eActions, line, DialogPartAction);
  bar.SetInt(InterfaceItemsScrollPosition, 2, kWriteOnChange);
  root.SetString(GameSaveGameName, "Harbour 3.4.2021, 9:05h", kWriteOnChange);
}
