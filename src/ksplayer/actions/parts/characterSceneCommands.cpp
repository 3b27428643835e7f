// The action-part commands of characters and scenes: walks, placing,
// following, outfits and looks of characters, and scene and character
// changes, fades, light, scrolling, quake and snoop. They mostly write
// fields; the characters and the scene react through change notification.
#include "ksplayer/actions/parts/characterSceneCommands.h"

#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/actions/parts/actionCommandGroups.h"
#include "ksplayer/characters/characterGame.h"
#include "ksplayer/gameControl.h"

TObjectHandle LinkOrCurrentCharacter(const TObjectHandle& link) {
  if (!link.IsEmpty()) return link;
  TGameControl* control = GetGameControl();
  TGCharacter* current = control ? control->GetCurrentCharacter() : nullptr;
  return current ? current->GetHandle() : TObjectHandle();
}

TGCharacter* CharacterOf(const TObjectHandle& link) {
  TGameControl* control = GetGameControl();
  return control ? control->CharacterOfObject(link) : nullptr;
}

void RegisterCharacterSceneCommands(TActionCommandTable& table) {
  TActionCommandGroupRegistrar group(table, eCharacterSceneCommands);
  RegisterCharacterCommands(group);
  RegisterSceneCommands(group);
}
