// The commands of the active command, the command buttons, the current
// character's interfaces and the cursor. Most write fields and leave the
// reaction to the interfaces and the game control.
#include <string>

#include "datastruct/datagrp.h"
#include "ksplayer/actions/actionCall.h"
#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/actions/parts/interfaceCommands.h"
#include "ksplayer/gameControl.h"
#include "ksplayer/interfaces/interfaceGame.h"
#include "ksplayer/managedObject.h"
#include "ksplayer/scenes/sceneEvth.h"
#include "ksplayer/traceFlags.h"
#include "kstables/gameXmlNames.h"
#include "kstables/interface.h"

using namespace xmlname;

namespace {

// Gives the fallback text when the handle is empty, else the object's name; only the warnings
// below use it.
std::string NameOr(const TObjectHandle& object, const char* none) {
  return object.IsEmpty() ? none : object.GetName().CStr();
}

// Int 0 makes Link the game's active command. Int 1 and 2 work on the interface that is the parent
// of the current active command: 1 sets that interface's own active command back to its standard
// command, and 2 has it select the next command. Any other Int does nothing.
void SetCommand(TActionCall& call) {
  TObjectHandle game = call.Game();
  switch (call.Int()) {
    case 0: game.AddLink(GameActiveCommand, call.Link(), true); break;
    case 1: {
      TObjectHandle interface = game.GetLink(GameActiveCommand).GetParent();
      interface.AddLink(InterfaceActiveCommand, interface.GetLink(InterfaceStandardCommand), true);
      break;
    }
    case 2: TTInterface(game.GetLink(GameActiveCommand).GetParent()).SelectNextCommand(); break;
    default: break;
  }
}

// The run-time object is looked up through the game control. Without a control, or when nothing is
// found, nothing changes. Any non-zero Int lights the object, and Int 0 unlights it.
void HighlightObject(TActionCall& call) {
  TGameControl* control = GetGameControl();
  const TObjectHandle link = call.Link();
  TManagedObject* object = control ? control->FindCharacterAnywhere(link) : nullptr;
  if (!object) return;
  if (call.Int() != 0) {
    object->SetHighlighted(true);
    return;
  }
  // The active command of its interface stays lit.
  if (!link.IsNull() && link.GetParent().GetLink(InterfaceActiveCommand) == link) return;
  object->SetHighlighted(false);
}

// The first of the interfaces whose class is the link; the warning names
// what was looked for.
TObjectHandle FindInterfaceOfClass(const TObjectList& interfaces, const TObjectHandle& interfaceClass) {
  // Matches are tried in list order, so the earliest interface of the class wins. An empty class
  // never matches, so an empty Link always ends in the warning path.
  for (const TObjectHandle& interface : interfaces)
    if (interface.GetLink(InterfaceInterfaceClass) == interfaceClass && !interfaceClass.IsEmpty()) return interface;
  return {};
}

// Reads the current character's interface links fresh on each call, so ReplaceInterface can
// compare its result against the stored list.
TObjectList InterfacesOfCharacter(TActionCall& call) {
  TObjectList interfaces;
  call.Game().GetLink(GameCurrentCharacter).GetLinks(CharacterInterfaces, 0, interfaces);
  return interfaces;
}

void ShowHideInterface(TActionCall& call) {
  const TObjectHandle interfaceClass = call.Link();
  TObjectHandle interface = FindInterfaceOfClass(InterfacesOfCharacter(call), interfaceClass);
  // With no match nothing changes; the warning is written only while action tracing is on.
  if (interface.IsEmpty()) {
    if (IsTracing(kTraceActions)) {
      const TObjectHandle character = call.Game().GetLink(GameCurrentCharacter);
      LOG_WARN("Could not find interface with class '%s' for action part SHOW_HIDE_INTERFACE in action '%s' (data "
               "id: %d). Current character is '%s' (id: %d).",
               NameOr(interfaceClass, "Empty").c_str(), call.Action().GetDataObject().GetName().CStr(),
               call.Action().GetDataObject().GetObjectId().GetObjectId(), character.GetName().CStr(),
               character.GetObjectId().GetObjectId());
    }
    return;
  }
  // Int 0 shows, 1 hides and 2 toggles the interface; other values leave it as it is.
  switch (call.Int()) {
    case 0: interface.SetBool(InterfaceVisible, true, kWriteNotifyOnChange); break;
    case 1: interface.SetBool(InterfaceVisible, false, kWriteNotifyOnChange); break;
    case 2: interface.SetBool(InterfaceVisible, !interface.GetBool(InterfaceVisible), kWriteNotifyOnChange); break;
    default: break;
  }
}

// Unlike ShowHideInterface, this searches only the interfaces the game control has active, not the
// character's list. Without a control the list is empty and the command only warns.
void FadeInterface(TActionCall& call) {
  TGameControl* control = GetGameControl();
  TObjectList shown;
  if (control)
    for (TGInterface* interface : control->GetActiveInterfaces()) shown.push_back(interface->GetHandle());
  const TObjectHandle interfaceClass = call.Link();
  TObjectHandle interface = FindInterfaceOfClass(shown, interfaceClass);
  if (interface.IsEmpty()) {
    if (IsTracing(kTraceActions))
      LOG_WARN("Could not find interface with class '%s' for action part FADE_INTERFACE in action '%s' (data id: %d). ",
               NameOr(interfaceClass, "Empty").c_str(), call.Action().GetDataObject().GetName().CStr(),
               call.Action().GetDataObject().GetObjectId().GetObjectId());
    return;
  }
  // The time is written first and without notification, so it is already in place when the
  // destination write notifies.
  interface.SetInt(InterfaceTimeToDestVisibility, call.AltInt(), kWriteOnChange);
  interface.SetInt(InterfaceDestVisibility, call.Int(), kWriteNotifyOnChange);
}

// The new interface takes the place of those of its class and shows the
// items where the one it replaces showed them.
void ReplaceInterface(TActionCall& call) {
  // Example: the character has A (class X, scroll position 3) and B (class Y), and Link is R of
  // class X. A is dropped and kept becomes [B]. R gets scroll position 3 and is appended, giving
  // [B, R]. If several interfaces share the class, the last one's position is used.
  TObjectHandle replacement = call.Link();
  const TObjectHandle interfaceClass = replacement.GetLink(InterfaceInterfaceClass);
  TObjectList kept;
  int position = -1;
  bool replaced = false;
  for (const TObjectHandle& interface : InterfacesOfCharacter(call)) {
    if (interface.GetLink(InterfaceInterfaceClass) == interfaceClass) {
      position = interface.GetInt(InterfaceItemsScrollPosition);
      replaced = true;
      continue;
    }
    kept.push_back(interface);
  }
  // An empty Link still removes the interfaces that matched, but appends nothing.
  if (!replacement.IsEmpty()) {
    if (replaced && position >= 0) replacement.SetInt(InterfaceItemsScrollPosition, position, kWriteNotifyOnChange);
    kept.push_back(replacement);
  }
  TObjectHandle character = call.Game().GetLink(GameCurrentCharacter);
  // The links are written only when the new list differs from the stored one.
  if (kept != InterfacesOfCharacter(call)) character.SetLinks(CharacterInterfaces, kept, true);
}

// Only Int 1 hides; any other value shows the cursor. The same holds for HideInterfaces below.
void HideCursor(TActionCall& call) { call.Game().SetBool(GameHideCursor, call.Int() == 1, kWriteNotifyOnChange); }

void HideInterfaces(TActionCall& call) {
  call.Game().SetBool(GameHideInterfaces, call.Int() == 1, kWriteNotifyOnChange);
}

// An explicit cursor link wins. Otherwise a menu scene uses the shown scene's cursor, and
// elsewhere the active command's cursor is used, passed with false. With none of these the cursor
// stays as it is.
void SetCursor(TActionCall& call) {
  TGameControl* control = GetGameControl();
  if (!control) return;
  const TObjectHandle cursor = call.Link();
  if (!cursor.IsEmpty()) {
    control->ChangeCursor(cursor.GetObjectId().GetObjectId(), true);
    return;
  }
  THScene* scene = control->GetScene();
  const TObjectHandle game = call.Game();
  if (scene && scene->IsInMenu()) {
    control->ChangeCursor(game.GetLink(GameCurrentScene).GetLink(SceneCursor).GetObjectId().GetObjectId(), true);
    return;
  }
  const TObjectHandle command = game.GetLink(GameActiveCommand);
  if (!command.IsEmpty()) control->ChangeCursor(command.GetObjectId().GetObjectId(), false);
}

}  // namespace

void RegisterInterfaceBarCommands(TActionCommandGroupRegistrar& group) {
  group.Add(eCmdSetCommand, &SetCommand);
  group.Add(eCmdHighlightObject, &HighlightObject);
  group.Add(eCmdShowHideInterface, &ShowHideInterface);
  group.Add(eCmdFadeInterface, &FadeInterface);
  group.Add(eCmdReplaceInterface, &ReplaceInterface);
  group.Add(eCmdHideCursor, &HideCursor);
  group.Add(eCmdHideInterfaces, &HideInterfaces);
  group.Add(eCmdSetCursor, &SetCursor);
}
