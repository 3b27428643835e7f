// What a character asks of the world around it: the scene it is moved into,
// the action areas of its scene, the light map of the shown scene, the
// interaction state that acts on arrival, and its interfaces that show its
// items.
#include <algorithm>

#include "datastruct/datagrp.h"
#include "datastruct/kestrovane.h"
#include "ksplayer/characterGame.h"
#include "ksplayer/control/gameControl.h"
#include "kstables/gameXmlNames.h"

using namespace xmlname;

void TGCharacter::MoveIntoScene(const TObjectHandle& scene) {
  TPoint entry{x_, y_};
  TObjectList objects;
  scene.GetLinksSorted(SceneObjects, objects);
  if (!objects.empty() && !objects.front().IsNull()) entry = objects.front().GetPoint(ObjectPosition);
  PlaceInScene(scene, entry, handle_.GetInt(CharacterDirection));
}

void TGCharacter::OnInterfacesChanged() {
  UpdateInterfaces();
  TGameControl* control = GetGameControl();
  if (!control) return;
  control->UpdateInterfaces();
  TObjectList interfaces;
  handle_.GetLinksSorted(CharacterInterfaces, interfaces);
  const TObjectHandle command = handle_.GetLink(CharacterActiveCommand);
  if (!command.IsNull() && std::find(interfaces.begin(), interfaces.end(), command.GetParent()) != interfaces.end()) {
    control->LayoutInterfaces(false, nullptr);
    return;
  }
  for (TObjectHandle& interface : interfaces) {
    const TObjectHandle active = interface.GetLink(InterfaceActiveCommand);
    if (active.IsNull()) continue;
    // Written again, so the interface applies its command again.
    interface.ClearLink(InterfaceActiveCommand, false);
    interface.AddLink(InterfaceActiveCommand, active, true);
    break;
  }
  control->LayoutInterfaces(false, nullptr);
}

void TGCharacter::UpdateActionAreas() {}

void TGCharacter::EnterActionAreasAt(const TObjectHandle&) {}

void TGCharacter::GiveItemsToInterfaces() {}

void TGCharacter::UpdateInterfaces() {}

void TGCharacter::ExecuteDestinationOnObject(const TObjectHandle&) {}

void TGCharacter::ExecuteDestinationOnCharacter(TGCharacter&) {}

void TGCharacter::StoreDestinationCommand(int) {}

int TGCharacter::LightColourAt(const TPoint&) const { return -1; }
