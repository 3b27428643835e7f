// Schema of the Interfaces table (command bars and inventories with their
// run-time state) and the choice of the next command.
#include "kstables/interface.h"

#include <algorithm>

#include "datastruct/datagrp.h"
#include "datastruct/kestrovane.h"
#include "kstables/button.h"
#include "kstables/schemas.h"

// Built on the first call; every later call returns this same group, which BuildInterfaceTypeGroup
// fills with the fields below.
TTypeGroup& GetInterfaceTypeGroup() {
  static TTypeGroup group(xmlname::Interface, eInterfaces, eBoth, 1, -1, 100, -1);
  return group;
}

namespace {

using namespace xmlname;

// The rows stay in declaration order, the order BuildTypeGroup reads them in.
constexpr TFieldSpec kInterfaceFields[] = {
    StateField(InterfaceScrollStepSize, eKindInt, eBoth, -1, -1, 100, -1),
    Field(InterfaceSprite, eKindSprite, 18, -1),
    LinkField(InterfaceButtons, eKindLinks, eButtons, 1, -1),
    StateField(InterfaceStandardCommand, eKindLink, eBoth, 23, -1, 100, -1),
    StateField(InterfaceOffset, eKindPoint, eBoth, 23, -1, 100, -1),
    StateField(InterfaceDisplacement, eKindInt, eBoth, 23, -1, 100, -1),
    Field(InterfaceActionTextFont, eKindLink, 23, -1),
    Field(InterfaceActionTextRect, eKindRect, 23, -1),
    Field(InterfaceTextOnScreen, eKindBool, 40, 99),
    StateField(InterfaceSize, eKindInt, eBoth, 23, -1, 100, -1),
    Field(InterfaceBorder, eKindVPoint, 23, -1),
    Field(InterfaceLeaveAction, eKindLink, 40, -1),
    LinkField(InterfaceConditions, eKindLinks, eConditions, 41, -1),
    LinkField(InterfaceValues, eKindLinks, eValues, 41, -1),
    StateField(InterfaceItems, eKindLinks, eSavegame, -1, -1, 100, 114),
    StateField(InterfaceItemsScrollPosition, eKindInt, eSavegame, -1, -1, 100, -1),
    StateField(InterfaceActive, eKindBool, eBoth, 99, 114, 100, 114),
    StateField(InterfaceVisible, eKindBool, eSavegame, -1, -1, 100, -1),
    StateField(InterfaceVisibility, eKindInt, eSavegame, -1, -1, 100, -1),
    StateField(InterfaceDestVisibility, eKindInt, eSavegame, -1, -1, 100, -1),
    StateField(InterfaceTimeToDestVisibility, eKindInt, eSavegame, -1, -1, 100, -1),
    StateField(InterfaceActiveCommand, eKindLink, eSavegame, 1, -1, -1, -1),
    Field(InterfaceDrawActionText, eKindBool, 99, -1),
    Field(InterfaceInterfaceClass, eKindLink, 114, -1),
    StateField(InterfacePosition, eKindPoint, eSavegame, -1, -1, 128, -1),
};

// New-object callback. An object without an owning project has no game object to read interface
// classes from, so it keeps only the three values. Otherwise it joins the first class the game
// links; in a new game that is MainInterface, the first of the five standard classes.
void InitInterfaceDefaults(TKestrovaneObject* object) {
  TObjectHandle interface(object);
  interface.SetInt(InterfaceDisplacement, 1, kWriteOnChange);
  interface.SetInt(InterfaceScrollStepSize, 1, kWriteOnChange);
  interface.SetBool(InterfaceVisible, true, kWriteOnChange);
  TKestrovane* project = interface.GetOwner();
  if (!project) return;
  TObjectList classes;
  project->GetGameObject().GetLinks(GameInterfaceClasses, 1, classes);
  if (!classes.empty()) interface.AddLink(InterfaceInterfaceClass, classes.front(), false);
}

// After-read callback: the visibility and scroll state kept only in savegames starts fully
// visible, at 100, not fading, and scrolled to the top.
int InitInterfaceStateDefaults(TKestrovaneObject* object) {
  TObjectHandle interface(object);
  interface.SetBool(InterfaceVisible, true, kWriteOnChange);
  interface.SetInt(InterfaceVisibility, 100, kWriteOnChange);
  interface.SetInt(InterfaceDestVisibility, 100, kWriteOnChange);
  interface.SetInt(InterfaceTimeToDestVisibility, 0, kWriteOnChange);
  return interface.SetInt(InterfaceItemsScrollPosition, 0, kWriteOnChange) ? 1 : 0;
}

// A button counts only when it is a command and enabled.
bool IsUsableCommand(const TObjectHandle& button) {
  const TTButton candidate(button);
  return candidate.IsCommand() && candidate.IsEnabled();
}

}  // namespace

// Of the three callbacks, the display-name one is left null.
void BuildInterfaceTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetInterfaceTypeGroup(), requestedVersion, currentVersion, kInterfaceFields,
                 {InitInterfaceDefaults, InitInterfaceStateDefaults, nullptr});
}

void TTInterface::SelectNextCommand() {
  // Without an active command there is nothing to step from.
  const TObjectHandle active = handle_.GetLink(InterfaceActiveCommand);
  if (active.IsNull()) return;
  TObjectList buttons;
  handle_.GetLinks(InterfaceButtons, 1, buttons);
  // Matched by object id, because the active link and the button list are separate handles.
  const auto current = std::find_if(buttons.begin(), buttons.end(), [&](const TObjectHandle& button) {
    return button.GetObjectId() == active.GetObjectId();
  });
  // An active command that is not among this interface's buttons also stops the cycle.
  if (current == buttons.end()) return;
  auto next = std::find_if(current + 1, buttons.end(), IsUsableCommand);
  // The wrap searches only up to the active button. When nothing usable is found, find_if returns
  // its end, which is current itself. With buttons A, B, C, B active and C disabled, A is chosen;
  // if A is disabled too, next equals current.
  if (next == buttons.end()) next = std::find_if(buttons.begin(), current, IsUsableCommand);
  // The active button never picks itself, even when it is the only usable one.
  if (next != current) handle_.AddLink(InterfaceActiveCommand, *next, true);
}
