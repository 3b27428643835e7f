// Schema of the Buttons table and the button accessor.
#include "kstables/button.h"

#include "datastruct/datagrp.h"
#include "datastruct/kestrovane.h"
#include "kstables/condition.h"
#include "kstables/isInTable.h"
#include "kstables/schemas.h"
#include "kstables/text.h"

// A process-wide static group, built in place by BuildButtonTypeGroup.
TTypeGroup& GetButtonTypeGroup() {
  static TTypeGroup group(xmlname::Button, eButtons, eProject, -1, -1, -1, -1);
  return group;
}

namespace {

using namespace xmlname;

constexpr TFieldSpec kButtonFields[] = {
    Field(ButtonAction, eKindInt, -1, 100),
    Field(ButtonActiveSprite, eKindLink, 25, -1),
    Field(ButtonInactiveSprite, eKindLink, 25, -1),
    Field(ButtonCursor, eKindLink, 15, -1),
    Field(ButtonName, eKindLink, 23, -1),
    Field(ButtonConjunction, eKindLink, 23, -1),
    Field(ButtonType, eKindInt, 23, -1),
    Field(ButtonCommandType, eKindInt, 100, -1),
    Field(ButtonUse, eKindInt, 24, -1),
    Field(ButtonUseOnOwnCharacter, eKindBool, 40, 100),
    Field(ButtonUseOnCurrentCharacter, eKindBool, 100, -1),
    Field(ButtonPolygon, eKindVPoint, 41, -1),
    LinkField(ButtonActions, eKindLinks, eActions, 41, -1),
    Field(ButtonCondition, eKindLink, 43, -1),
    Field(ButtonConditionNegate, eKindBool, 43, -1),
    Field(ButtonAnimation, eKindLink, 43, -1),
    LinkField(ButtonAnimations, eKindLinks, eAnimations, 43, -1),
    Field(ButtonDraggable, eKindBool, 53, -1),
    LinkField(ButtonGroup, eKindLinks, eButtons, 60, -1),
};

// With an owning project, two Texts objects are created and linked into ButtonName and
// ButtonConjunction, and two Sprites objects into the active and inactive sprites. Without an
// owner, only the four value defaults below are written.
void InitButtonDefaults(TKestrovaneObject* object) {
  TObjectHandle button(object);
  if (TKestrovane* project = button.GetOwner()) {
    project->CreateObject(eTexts, button, ButtonName);
    project->CreateObject(eTexts, button, ButtonConjunction);
    project->CreateObject(eSprites, button, ButtonActiveSprite);
    project->CreateObject(eSprites, button, ButtonInactiveSprite);
  }
  // A new button is a plain command (eButtonNormal) used on objects and not draggable.
  button.SetInt(ButtonType, eButtonCommand, kWriteNotifyOnChange);
  button.SetInt(ButtonCommandType, eButtonNormal, kWriteNotifyOnChange);
  button.SetInt(ButtonUse, eUseOnObjects, kWriteNotifyOnChange);
  button.SetBool(ButtonDraggable, false, kWriteNotifyOnChange);
}

}  // namespace

void BuildButtonTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetButtonTypeGroup(), requestedVersion, currentVersion, kButtonFields,
                 {InitButtonDefaults, nullptr, nullptr});
}

// Wraps the linked Texts object in TTText and returns its text. The link normally comes from the
// object InitButtonDefaults created.
std::string TTButton::GetNameText() const { return TTText(handle_.GetLink(ButtonName)).GetText(); }

std::string TTButton::GetConjunctionText() const { return TTText(handle_.GetLink(ButtonConjunction)).GetText(); }

// The != acts as an exclusive or. Condition true with no negation is enabled, true with negation
// is disabled, and false with negation is enabled.
bool TTButton::IsEnabled() const {
  return TTCondition(handle_.GetLink(ButtonCondition)).Evaluate() != handle_.GetBool(ButtonConditionNegate);
}

// Only eButtonCommand (3) and eButtonCommandInGroup (6) count; a command group button (5) itself
// is not a command.
bool TTButton::IsCommand() const {
  const int type = handle_.GetInt(ButtonType);
  return type == eButtonCommand || type == eButtonCommandInGroup;
}

bool TTButton::IsStandardCommand() const {
  // A button inside a command group belongs to its group button, which has
  // no standard command to ask.
  const TObjectHandle parent = handle_.GetParent();
  // A null handle, or a parent outside Interfaces, gives false before the standard command is
  // looked up.
  if (handle_.IsNull() || !IsInTable(parent, eInterfaces)) return false;
  const TObjectHandle standard = parent.GetLink(InterfaceStandardCommand);
  // Matching is by object id, so another handle to the same object still counts. An interface
  // without a standard command gives false.
  return !standard.IsNull() && standard.GetObjectId() == handle_.GetObjectId();
}
