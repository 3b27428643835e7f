// The commands of items, the used item and the object saved for later. The
// character lists change through the character's accessor; the used item
// and the saved object through the interaction state.
#include "datastruct/datagrp.h"
#include "ksplayer/actions/actionCall.h"
#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/actions/parts/interfaceCommands.h"
#include "ksplayer/gameControl.h"
#include "ksplayer/runningGame.h"
#include "ksplayer/scenes/interactionState.h"
#include "kstables/character.h"
#include "kstables/gameXmlNames.h"

using namespace xmlname;

namespace {

// The character named, or the current one.
TObjectHandle CharacterOr(TActionCall& call, const TObjectHandle& character) {
  return character.IsEmpty() ? call.Game().GetLink(GameCurrentCharacter) : character;
}

void AddRemoveItem(TActionCall& call) {
  TTCharacter character(CharacterOr(call, call.AltLink()));
  const TObjectHandle item = call.Link();
  if (call.Int() == 0) {
    character.AddItem(item, call.AltInt() != 0);
    return;
  }
  // A removed item cannot stay the used item.
  if (TInteractionState* interaction = RunningInteraction()) interaction->ClearUsedItemIfEqual(item);
  character.RemoveItem(item);
}

void ClearItems(TActionCall& call) {
  TObjectHandle character = CharacterOr(call, call.Link());
  if (TInteractionState* interaction = RunningInteraction()) interaction->ClearUsedItem(false);
  character.SetLinks(CharacterItems, {}, true);
}

// Every item of the giver the receiver lacks goes to the receiver; the
// giver is left with none.
void GiveAllItems(TActionCall& call) {
  TObjectHandle giver = CharacterOr(call, call.Link());
  const TObjectHandle receiver = CharacterOr(call, call.AltLink());
  if (giver == receiver) return;
  TObjectList items;
  giver.GetLinks(CharacterItems, 0, items);
  TTCharacter(receiver).AddItems(items);
  giver.SetLinks(CharacterItems, {}, true);
}

void SetUsedItem(TActionCall& call) {
  if (TInteractionState* interaction = RunningInteraction()) interaction->SetUsedItem(call.Link(), call.Int() == 1);
}

void SaveObject(TActionCall&) {
  if (TInteractionState* interaction = RunningInteraction()) interaction->SaveCurrentObject();
}

void ClickSavedObject(TActionCall&) {
  if (TInteractionState* interaction = RunningInteraction()) interaction->ClickSavedObject();
}

void ClearSavedObject(TActionCall& call) { call.Game().ClearLink(GameSavedObject, true); }

}  // namespace

void RegisterItemCommands(TActionCommandGroupRegistrar& group) {
  group.Add(eCmdAddRemoveItem, &AddRemoveItem);
  group.Add(eCmdClearItems, &ClearItems);
  group.Add(eCmdGiveAllItems, &GiveAllItems);
  group.Add(eCmdSetUsedItem, &SetUsedItem);
  group.Add(eCmdSaveObject, &SaveObject);
  group.Add(eCmdClickSavedObject, &ClickSavedObject);
  group.Add(eCmdClearSavedObject, &ClearSavedObject);
}
