// The interaction state: the object under the cursor with its enter and
// leave events, the saved object, the used item, the destination of a walk
// and the action text.
#include "ksplayer/scenes/interactionState.h"

#include "datastruct/datagrp.h"
#include "datastruct/kestrovane.h"
#include "ksplayer/characters/characterGame.h"
#include "ksplayer/gameControl.h"
#include "ksplayer/managedObject.h"
#include "ksplayer/runningGame.h"
#include "ksplayer/scenes/actionTextHook.h"
#include "ksplayer/scenes/sceneEvth.h"
#include "kstables/button.h"
#include "kstables/gameXmlNames.h"
#include "kstables/isInTable.h"
#include "kstables/object.h"
#include "kstables/tableIds.h"

using namespace xmlname;

// The press and the release of a button give the same click event. Any code not listed gives
// kEventNone.
int MouseEventToObjectEvent(int mouseCode) {
  switch (mouseCode) {
    case eEvtMouseLeftButtonDoubleClick: return kEventLeftDoubleClick;
    case eEvtMouseLeftButtonDown:
    case eEvtMouseLeftButtonUp: return kEventLeftClick;
    case eEvtMouseLeftButtonHold: return kEventLeftHold;
    case eEvtMouseRightButtonDown:
    case eEvtMouseRightButtonUp: return kEventRightClick;
    case eEvtMouseMiddleButtonDown:
    case eEvtMouseMiddleButtonUp: return kEventMiddleClick;
    case eEvtMouseWheelUp: return kEventWheelUp;
    case eEvtMouseWheelDown: return kEventWheelDown;
    default: return kEventNone;
  }
}

namespace {

// Enter and leave events carry no command and no item, and are never picked; they carry only the
// acting character.
TObjectEvent EnterOrLeave(int kind, TGCharacter* acting) { return TObjectEvent(kind, {}, {}, false, acting); }

}  // namespace

void TInteractionState::StoreCurrentObject() {
  TObjectHandle game = RunningGameObject();
  // An object with an empty handle counts as no object, and the link is cleared.
  if (current_ && !current_->GetHandle().IsEmpty())
    game.AddLink(GameCurrentObject, current_->GetHandle(), true);
  else
    game.ClearLink(GameCurrentObject, true);
}

void TInteractionState::SetCurrentObject(TManagedObject* object) {
  // Setting the same object again sends no events and stores nothing.
  if (object == current_) return;
  // An object whose data object left the project gets no leave event.
  if (current_ && current_->GetHandle().GetOwner() && !current_->GetHandle().IsNull()) {
    TObjectEvent leave = EnterOrLeave(kEventMouseLeaves, GetActingCharacter());
    current_->HandleEvent(leave);
  }
  // The enter event is handled while current_ still points to the old object; it changes only
  // afterwards.
  if (object) {
    TObjectEvent enter = EnterOrLeave(kEventMouseEnters, GetActingCharacter());
    object->HandleEvent(enter);
  }
  current_ = object;
  StoreCurrentObject();
}

void TInteractionState::ClearCurrentObject() {
  // Clearing sends no leave event to the old object.
  current_ = nullptr;
  RunningGameObject().ClearLink(GameCurrentObject, true);
}

void TInteractionState::ForgetObject(const TObjectHandle& object) {
  if (!current_ || object.IsEmpty()) return;
  // Objects are compared by object id, so any handle to the same data object matches. An empty
  // handle matches nothing.
  if (current_->GetHandle().GetObjectId() == object.GetObjectId()) ClearCurrentObject();
}

void TInteractionState::ForgetDrawnObject(const TManagedObject* object) {
  if (!object) return;
  // Both references to the object are cleared, so neither keeps pointing to it.
  if (current_ == object) ClearCurrentObject();
  if (saved_ == object) saved_ = nullptr;
}

bool TInteractionState::HasNoCurrentObject() const { return !current_ || current_->GetHandle().IsEmpty(); }

bool TInteractionState::IsCurrentObjectUsable() const {
  if (!current_) return false;
  const TObjectHandle& object = current_->GetHandle();
  // Only a placeholder button is unusable; any other object, whether a button or not, counts as
  // usable.
  return !(IsInTable(object, eButtons) && object.GetInt(ButtonType) == eButtonPlaceholder);
}

TObjectHandle TInteractionState::GetCurrentObject() const {
  if (current_) return current_->GetHandle();
  TGameControl* control = GetGameControl();
  TKestrovane* project = control ? control->GetGameData() : nullptr;
  // With no object under the cursor, this gives the project's empty object, or a default handle
  // when there is no game control or project.
  return project ? project->GetEmptyObject() : TObjectHandle();
}

bool TInteractionState::IsWalkClick() const {
  // A click walks only on a walkable object, with a standard command active and no item picked.
  return current_ && current_->IsWalkable() && TTButton(GetActiveCommand()).IsStandardCommand() &&
         !RunningGameObject().GetBool(GameUsedItemPicked);
}

void TInteractionState::SaveCurrentObject() {
  saved_ = current_;
  TObjectHandle game = RunningGameObject();
  // The link mirrors saved_, so LoadSavedObject can find it again. A saved object with an empty
  // handle is still linked.
  if (saved_)
    game.AddLink(GameSavedObject, saved_->GetHandle(), false);
  else
    game.ClearLink(GameSavedObject, false);
}

void TInteractionState::LoadSavedObject() {
  const TObjectHandle link = RunningGameObject().GetLink(GameSavedObject);
  TGameControl* control = GetGameControl();
  // The object is looked up again through the game control's FindCharacterAnywhere. It is nullptr
  // when the link is empty or there is no control.
  saved_ = link.IsEmpty() || !control ? nullptr : control->FindCharacterAnywhere(link);
}

void TInteractionState::ClickSavedObject() {
  const bool sameObject = saved_ && current_ && saved_->GetHandle() == current_->GetHandle();
  // The old object gets a leave event unless it has the same handle as the saved one. The saved
  // object gets no enter event, only the left click, and SendEvent sends nothing when saved_ is
  // null.
  if (current_ && !sameObject) {
    TObjectEvent leave = EnterOrLeave(kEventMouseLeaves, GetActingCharacter());
    current_->HandleEvent(leave);
  }
  current_ = saved_;
  StoreCurrentObject();
  SendEvent(kEventLeftClick);
}

void TInteractionState::Reset() {
  ClearCurrentObject();
  DropUsedItem();
  saved_ = nullptr;
  RunningGameObject().ClearLink(GameSavedObject, false);
  ClearUsedItem(true);
}

void TInteractionState::SendEvent(int kind) {
  const TObjectHandle game = RunningGameObject();
  TObjectEvent event(kind, game.GetLink(GameActiveCommand), game.GetLink(GameUsedItem), game.GetBool(GameUsedItemPicked),
                     GetActingCharacter());
  // The event carries the command, the used item and the picked flag as they are now in the game
  // object.
  if (current_) current_->HandleEvent(event);
}

TGCharacter* TInteractionState::GetActingCharacter() const {
  TGameControl* control = GetGameControl();
  TGCharacter* character = control ? control->GetCurrentCharacter() : nullptr;
  if (!character) return nullptr;
  const TObjectHandle scene = character->GetHandle().GetLink(CharacterScene);
  // The current character acts only when its scene is the shown scene. Otherwise events carry no
  // character.
  return !scene.IsEmpty() && scene == ShownSceneObject() ? character : nullptr;
}

TObjectHandle TInteractionState::GetActiveCommand() const { return RunningGameObject().GetLink(GameActiveCommand); }

UseRules TInteractionState::GetUseRules() const {
  UseRules rules;
  const TObjectHandle command = GetActiveCommand();
  // With no active command, characters are not usable and the other rules keep their defaults.
  if (command.IsEmpty()) {
    rules.charactersUsable = false;
    return rules;
  }
  const int use = command.GetInt(ButtonUse);
  // Values the editor does not offer act as "use on everything".
  rules.objectsUsable = use != eUseOnCharacters;
  rules.charactersUsable = use != eUseOnObjects;
  if (rules.charactersUsable && !command.GetBool(ButtonUseOnCurrentCharacter))
    rules.excludedCharacter = RunningGameObject().GetLink(GameCurrentCharacter);
  return rules;
}

void TInteractionState::SetDestinationFromActiveCommand(int kind) {
  TObjectHandle game = RunningGameObject();
  // The command, item and picked flag are copied now, so ExecuteDestination can repeat the click
  // after the walk even if the active command or item has changed by then.
  game.AddLink(GameDestinationCommand, game.GetLink(GameActiveCommand), true);
  game.AddLink(GameDestinationItem, game.GetLink(GameUsedItem), true);
  game.SetBool(GameDestinationItemPicked, game.GetBool(GameUsedItemPicked), kWriteOnChange);
  game.SetInt(GameDestinationEvent, kind, kWriteOnChange);
}

void TInteractionState::ExecuteDestinationOnObject(const TObjectHandle& arrivedCharacter,
                                                   const TObjectHandle& destination) {
  TGCharacter* acting = GetActingCharacter();
  // Only the arrival of the acting character counts, and only an object found in the current scene
  // gets the event.
  if (!acting || !(acting->GetHandle() == arrivedCharacter)) return;
  TGameControl* control = GetGameControl();
  THScene* scene = control ? control->GetScene() : nullptr;
  if (scene) ExecuteDestination(scene->FindObject(destination));
}

void TInteractionState::ExecuteDestination(TManagedObject* object) {
  if (!object) return;
  const TObjectHandle game = RunningGameObject();
  TObjectEvent event(game.GetInt(GameDestinationEvent), game.GetLink(GameDestinationCommand),
                     game.GetLink(GameDestinationItem), game.GetBool(GameDestinationItemPicked), GetActingCharacter());
  object->HandleEvent(event);
}

void TInteractionState::SetUsedItem(const TObjectHandle& item, bool picked) {
  TObjectHandle game = RunningGameObject();
  game.AddLink(GameUsedItem, item, true);
  // The picked flag is stored only for a non-empty item, but the item cursor is set whenever
  // picked is true.
  game.SetBool(GameUsedItemPicked, picked && !item.IsEmpty(), kWriteNotifyOnChange);
  if (TGameControl* control = GetGameControl()) {
    if (picked)
      control->SetItemCursor(item);
    else
      control->DropItemCursor();
  }
}

void TInteractionState::ClearUsedItem(bool onlyWhenPicked) {
  TObjectHandle game = RunningGameObject();
  const bool picked = game.GetBool(GameUsedItemPicked);
  // With onlyWhenPicked, an item that is only selected and not picked stays. The cursor is dropped
  // and the flag cleared only for a picked item.
  if (onlyWhenPicked && !picked) return;
  game.ClearLink(GameUsedItem, true);
  if (!picked) return;
  if (TGameControl* control = GetGameControl()) control->DropItemCursor();
  game.SetBool(GameUsedItemPicked, false, kWriteNotifyOnChange);
}

void TInteractionState::ClearUsedItemIfEqual(const TObjectHandle& item) {
  const TObjectHandle used = RunningGameObject().GetLink(GameUsedItem);
  // Any match clears the item, whether it was picked or only selected.
  if (!used.IsEmpty() && used == item) ClearUsedItem(false);
}

// Unlike ClearUsedItem, this always clears the item, drops the cursor and resets the flag.
void TInteractionState::DropUsedItem() {
  TObjectHandle game = RunningGameObject();
  game.ClearLink(GameUsedItem, true);
  if (TGameControl* control = GetGameControl()) control->DropItemCursor();
  game.SetBool(GameUsedItemPicked, false, kWriteNotifyOnChange);
}

std::string TInteractionState::GetActionText() const {
  TGameControl* control = GetGameControl();
  // A hook replaces the built-in text completely, in menus too. A failed call or a missing game
  // control gives an empty text.
  if (!actionTextHook_.empty()) {
    std::string text;
    return control && CallActionTextHook(actionTextHook_, control->GetMousePosition(), text) ? text : std::string();
  }
  THScene* scene = control ? control->GetScene() : nullptr;
  // Menu scenes show no built-in action text.
  if (scene && scene->IsInMenu()) return {};
  const TObjectHandle game = RunningGameObject();
  const TTButton command(game.GetLink(GameActiveCommand));
  // Command "Use", item "key", conjunction "with" and object "door" give "Use key with door". With
  // no conjunction the item is left out ("Use door"). The saved object is named before the object
  // under the cursor.
  std::string text = command.GetNameText();
  if (!text.empty()) text += " ";
  const TObjectHandle item = game.GetLink(GameUsedItem);
  const std::string conjunction = command.GetConjunctionText();
  if (!item.IsEmpty() && !conjunction.empty()) text += TTObject(item).GetNameText() + " " + conjunction + " ";
  if (saved_ && !saved_->GetHandle().IsEmpty())
    text += saved_->GetDisplayName();
  else if (current_)
    text += current_->GetDisplayName();
  return text;
}
