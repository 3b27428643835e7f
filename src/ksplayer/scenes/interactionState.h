// TInteractionState: the one record of what the mouse is doing to the game
// world: the drawn object under the cursor, the object an action saved for
// later, the used item and whether it hangs on the cursor, and what the
// character is to do when it arrives where it was sent. It turns mouse
// input into object events for drawn objects, mirrors its state in the game
// object's fields (so savegames keep it) and builds the action text shown
// with the cursor. The game control holds one for the whole run.
#pragma once

#include <string>

#include "datastruct/objecthandle.h"
#include "ksplayer/scenes/objectEvent.h"

class TManagedObject;
class TGCharacter;

// The object event kind of a main-loop mouse event code (kEventNone for
// codes that give none).
int MouseEventToObjectEvent(int mouseCode);

class TInteractionState {
 public:
  TInteractionState() = default;
  TInteractionState(const TInteractionState&) = delete;
  TInteractionState& operator=(const TInteractionState&) = delete;

  // The object under the cursor, from every mouse move: the old one gets
  // the leave event before the new one gets the enter event.
  void SetCurrentObject(TManagedObject* object);
  // No object under the cursor, without a leave event.
  void ClearCurrentObject();
  // Forgets the current object when it mirrors that data object (an item
  // being removed).
  void ForgetObject(const TObjectHandle& object);
  // A drawn object about to be deleted is neither current nor saved any more.
  void ForgetDrawnObject(const TManagedObject* object);
  bool HasNoCurrentObject() const;
  // A current object that is not a placeholder button.
  bool IsCurrentObjectUsable() const;
  // The current object's data object; the project's empty object when none.
  TObjectHandle GetCurrentObject() const;
  TManagedObject* GetCurrentDrawnObject() const { return current_; }
  TManagedObject* GetSavedObject() const { return saved_; }
  // A click with the standard command on a walkable object, nothing picked:
  // the character walks there instead of handling an event.
  bool IsWalkClick() const;

  // The saved object (action parts 99 and 100).
  void SaveCurrentObject();
  // After a load or a notified GameSavedObject: the drawn object mirroring it.
  void LoadSavedObject();
  // The saved object becomes the current one and gets a left click.
  void ClickSavedObject();
  // At the end of every scene build: nothing under the cursor, no used item,
  // no saved object.
  void Reset();

  // Gives the current object an event of that kind with the active command
  // and the used item.
  void SendEvent(int kind);
  // The current character when it stands in the shown scene.
  TGCharacter* GetActingCharacter() const;
  TObjectHandle GetActiveCommand() const;
  // What hit tests may find under the active command.
  UseRules GetUseRules() const;

  // Walk first, act on arrival: the event is stored in the game object when
  // the character is sent off and sent again when it arrives.
  void SetDestinationFromActiveCommand(int kind);
  void ExecuteDestinationOnObject(const TObjectHandle& arrivedCharacter, const TObjectHandle& destination);
  void ExecuteDestination(TManagedObject* object);

  // The used item (GameUsedItem, GameUsedItemPicked) and the item cursor.
  void SetUsedItem(const TObjectHandle& item, bool picked);
  void ClearUsedItem(bool onlyWhenPicked);
  void ClearUsedItemIfEqual(const TObjectHandle& item);
  void DropUsedItem();

  // The script function of the hook "getActionText"; empty composes the
  // text here.
  void SetActionTextHook(const std::string& name) { actionTextHook_ = name; }
  const std::string& GetActionTextHook() const { return actionTextHook_; }
  // "Use key with door": command, used item with conjunction, object.
  std::string GetActionText() const;

 private:
  // Stores the object as GameCurrentObject, or clears it.
  void StoreCurrentObject();

  TManagedObject* current_ = nullptr;  // not owned
  TManagedObject* saved_ = nullptr;    // not owned
  std::string actionTextHook_;
};
