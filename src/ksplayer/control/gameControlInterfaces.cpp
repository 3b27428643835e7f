// The game's interfaces in the running game: one THInterface per entry of
// GameInterfaces, made once the characters exist and kept until the game
// goes. The current character's interfaces are the shown ones, in its order:
// they get its items, are placed by their docking, painted over the scene
// (the first one on top) and hit before the scene.
#include <algorithm>

#include "datastruct/datagrp.h"
#include "ksplayer/control/gameControlEvth.h"
#include "ksplayer/control/interfaceDocking.h"
#include "ksplayer/interfaces/buttonGame.h"
#include "ksplayer/interfaces/interfaceEvth.h"
#include "ksplayer/interfaces/itemGame.h"
#include "ksplayer/scenes/interactionState.h"
#include "ksplayer/scenes/sceneEvth.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"

using namespace xmlname;

void THGameControl::InitInterfaces() {
  interfaces_.clear();
  TObjectList interfaces;
  game_->GetGameObject().GetLinks(GameInterfaces, 0, interfaces);
  for (const TObjectHandle& interface : interfaces) interfaces_.push_back(std::make_unique<THInterface>(interface));
  UpdateInterfaces();
  LayoutInterfaces(false, nullptr);
}

std::vector<TGInterface*> THGameControl::GetAllInterfaces() {
  std::vector<TGInterface*> all;
  for (const auto& interface : interfaces_) all.push_back(interface.get());
  return all;
}

std::vector<TGInterface*> THGameControl::GetActiveInterfaces() {
  std::vector<TGInterface*> shown;
  if (!game_) return shown;
  TObjectList own;
  game_->GetGameObject().GetLink(GameCurrentCharacter).GetLinksSorted(CharacterInterfaces, own);
  for (const TObjectHandle& handle : own)
    for (const auto& interface : interfaces_)
      if (interface->GetHandle() == handle && interface->IsVisible()) shown.push_back(interface.get());
  return shown;
}

void THGameControl::UpdateInterfaces() {
  if (!game_) return;
  const TObjectHandle character = game_->GetGameObject().GetLink(GameCurrentCharacter);
  TObjectList own, items;
  character.GetLinksSorted(CharacterInterfaces, own);
  character.GetLinks(CharacterItems, 0, items);
  for (const auto& interface : interfaces_) {
    if (std::find(own.begin(), own.end(), interface->GetHandle()) == own.end()) {
      interface->Deactivate();
      continue;
    }
    interface->SetItems(items);
    interface->UpdateButtons(false);
  }
}

void THGameControl::LayoutInterfaces(bool placeAtMouse, TGInterface* moved) {
  if (!game_ || !scene_) return;
  const std::vector<TGInterface*> shown = GetActiveInterfaces();
  if (moved && std::find(shown.begin(), shown.end(), moved) == shown.end()) return;
  int width = 0, height = 0;
  GetGameSize(width, height);
  TFreeArea free{0, 0, width, height};
  // Over a menu and while the game hides them the scene has the whole area.
  const bool placed = !scene_->IsInMenu() && !game_->GetGameObject().GetBool(GameHideInterfaces);
  for (TGInterface* interface : placed ? shown : std::vector<TGInterface*>()) {
    TObjectHandle handle = interface->GetHandle();
    if (handle.IsNull()) continue;
    TDockedInterface docked;
    docked.docking = handle.GetInt(InterfaceDisplacement);
    docked.size = handle.GetInt(InterfaceSize);
    // The content size: the view may have been cut at the game area's edge.
    docked.extent = {interface->GetWidth(), interface->GetHeight()};
    docked.offset = handle.GetPoint(InterfaceOffset);
    docked.screenOffset = interface->GetOffset();
    docked.dragged = placeAtMouse && interface == moved;
    const TPoint at = DockInterface(docked, {width, height}, lastMousePosition_, free);
    handle.SetPoint(InterfacePosition, at, kWriteNotifyOnChange);
    interface->SetOffset(at.x, at.y);
    interface->ResetScrollBounds(docked.extent.width, docked.extent.height);
    interface->SetViewSize(std::max(0, std::min(docked.extent.width, width - at.x)),
                           std::max(0, std::min(docked.extent.height, height - at.y)));
  }
  // The scene keeps what the edge-docked interfaces left, its scroll held
  // inside the smaller view.
  scene_->SetOffset(free.left, free.top);
  scene_->SetViewSize(std::max(0, free.width), std::max(0, free.height));
  double x = 0, y = 0;
  scene_->GetScrollPositionF(x, y);
  scene_->SetScrollX(static_cast<float>(x));
  scene_->SetScrollY(static_cast<float>(y));
  game_->GetGameObject().SetPoint(GameScrollPosition, scene_->GetScrollPosition(), kWriteOnChange);
}

void THGameControl::PaintInterfaces() {
  if (!game_ || AreInterfacesHidden()) return;
  // The first of the list ends on top, as it is the first hit.
  const std::vector<TGInterface*> shown = GetActiveInterfaces();
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) (*it)->Paint();
}

TManagedObject* THGameControl::FindPlaceholderOfItem(const TObjectHandle& item) {
  for (TGInterface* interface : GetActiveInterfaces())
    if (auto* shown = dynamic_cast<TGItem*>(interface->FindObject(item)))
      if (TManagedObject* slot = interface->FindPlaceholderOfItem(shown)) return slot;
  return nullptr;
}

bool THGameControl::HitInterfaces(const TPoint& position) {
  TGInterface* top = nullptr;
  for (TGInterface* interface : GetActiveInterfaces()) {
    if (!interface->IsInside(position)) continue;
    interfacesUnderMouse_.push_back(interface->GetHandle());
    if (!top) top = interface;
  }
  if (top) interaction_->SetCurrentObject(top->HitTest(position));
  return top != nullptr;
}

