// What a character asks of the world around it: the scene it is moved into,
// the action areas of its scene, the light map of the shown scene, the
// interaction state that acts on arrival, and its interfaces that show its
// items.
#include <algorithm>

#include "datastruct/datagrp.h"
#include "datastruct/kestrovane.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/characters/characterGame.h"
#include "ksplayer/gameControl.h"
#include "ksplayer/runningGame.h"
#include "ksplayer/scenes/interactionState.h"
#include "ksplayer/scenes/sceneActionarea.h"
#include "ksplayer/scenes/sceneEvth.h"
#include "kstables/gameXmlNames.h"

using namespace xmlname;

namespace {

// Execution types of area actions.
constexpr int kOnAreaEntered = 29;
constexpr int kOnAreaLeft = 30;

// Starts the area's actions of that execution type that are for the
// character, in link order.
void StartAreaActions(const TSceneActionArea& area, const TObjectHandle& character, int executionType) {
  TObjectList areaActions;
  area.GetHandle().GetLinks(ActionAreaActions, 0, areaActions);
  for (const TObjectHandle& areaAction : areaActions) {
    if (!IsAreaActionFor(areaAction, character)) continue;
    const TObjectHandle action = areaAction.GetLink(AreaActionAction);
    if (!action.IsNull() && action.GetInt(ActionExecutionType) == executionType) TGAction::AddRunningAction(action);
  }
}

}  // namespace

void TGCharacter::MoveIntoScene(const TObjectHandle& scene) {
  TPoint entry{x_, y_};
  TObjectList objects;
  scene.GetLinksSorted(SceneObjects, objects);
  if (!objects.empty() && !objects.front().IsNull()) entry = objects.front().GetPoint(ObjectPosition);
  const int direction = handle_.GetInt(CharacterDirection);
  THScene* shown = RunningScene();
  if (!shown) {
    // No shown scene yet (the game is being set up): placed directly.
    PlaceInScene(scene, entry, direction);
    return;
  }
  // The current character takes the game with it.
  if (RunningGameObject().GetLink(GameCurrentCharacter) == handle_) {
    shown->ChangeScene(true, scene, handle_, entry, direction);
    return;
  }
  // The shown scene's characters are collected again when it gains or
  // loses this one, so it is drawn where it now is.
  const TObjectHandle& shownScene = shown->GetHandle();
  const bool collect = !shownScene.IsEmpty() && (scene == shownScene || handle_.GetLink(CharacterScene) == shownScene);
  shown->PlaceCharacter(handle_, entry, direction, scene);
  if (collect) shown->CollectCharacters();
}

void TGCharacter::OnInterfacesChanged() {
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

void TGCharacter::UpdateActionAreas() {
  const TSceneActionAreas* areas = FindSceneActionAreas(handle_.GetLink(CharacterScene));
  if (!areas) return;
  const TPoint position{x_, y_};
  std::vector<const TSceneActionArea*> inside;
  for (const auto& area : *areas)
    if (area->AppliesToCharacter(handle_) && area->Contains(position)) inside.push_back(area.get());
  // Left areas run their leaving actions; the others stay entered.
  std::vector<const TSceneActionArea*> staying;
  for (const TSceneActionArea* area : enteredAreas_) {
    auto found = std::find(inside.begin(), inside.end(), area);
    if (found != inside.end()) {
      inside.erase(found);
      staying.push_back(area);
    } else {
      StartAreaActions(*area, handle_, kOnAreaLeft);
    }
  }
  enteredAreas_ = std::move(staying);
  for (const TSceneActionArea* area : inside) {
    StartAreaActions(*area, handle_, kOnAreaEntered);
    enteredAreas_.push_back(area);
  }
}

void TGCharacter::EnterActionAreasAt(const TObjectHandle& scene) {
  const TSceneActionAreas* areas = FindSceneActionAreas(scene);
  if (!areas) return;
  const TPoint position{x_, y_};
  for (const auto& area : *areas) {
    if (!area->AppliesToCharacter(handle_) || !area->Contains(position)) continue;
    enteredAreas_.push_back(area.get());
    StartAreaActions(*area, handle_, kOnAreaEntered);
  }
}

void TGCharacter::GiveItemsToInterfaces() {
  if (TGameControl* control = GetGameControl()) control->UpdateInterfaces();
}

void TGCharacter::ExecuteDestinationOnObject(const TObjectHandle& object) {
  if (TInteractionState* interaction = RunningInteraction()) interaction->ExecuteDestinationOnObject(handle_, object);
}

void TGCharacter::ExecuteDestinationOnCharacter(TGCharacter& target) {
  if (TInteractionState* interaction = RunningInteraction()) interaction->ExecuteDestination(&target);
}

void TGCharacter::StoreDestinationCommand(int eventKind) {
  if (TInteractionState* interaction = RunningInteraction()) interaction->SetDestinationFromActiveCommand(eventKind);
}

int TGCharacter::LightColourAt(const TPoint& point) const {
  const THScene* scene = RunningScene();
  return scene ? scene->GetLightColor(point) : -1;
}
