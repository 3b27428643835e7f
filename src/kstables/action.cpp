// Schema of the Actions table: an action is the ordered list of its parts
// with the trigger that runs it.
#include "kstables/action.h"

#include <cstdio>
#include <string>

#include "kstables/schemas.h"

TTypeGroup& GetActionTypeGroup() {
  static TTypeGroup group(xmlname::Action, eActions, eProject, -1, -1, -1, -1);
  return group;
}

namespace {

constexpr TFieldSpec kActionFields[] = {
    Field(xmlname::ActionExecutionType, eKindInt, 1, -1),
    Field(xmlname::ActionFixture, eKindLink, 1, -1),
    Field(xmlname::ActionCommand, eKindLink, 1, -1),
    LinkField(xmlname::ActionActionParts, eKindLinks, eActionParts, 1, -1),
};

// Actions held by characters and the game's start and right-click actions
// get a name; actions of objects run on their command by default.
void InitActionDefaults(TKestrovaneObject* object) {
  TObjectHandle action(object);
  TObjectHandle parent = action.GetParent();
  if (parent.IsEmpty()) return;
  const int parentTable = parent.GetObjectId().GetTableId();
  const int parentField = action.GetParentField();
  if (parentTable == eCharacters) action.SetName(TUtf8String("Action"));
  if (parentTable == eGame && (parentField == xmlname::GameRightClickAction || parentField == xmlname::GameStartAction))
    action.SetName(TUtf8String("Action"));
  if (parentTable == eObjects)
    action.SetInt(xmlname::ActionExecutionType, eExecutionTypeActionCommand, kWriteOnChange);
}

}  // namespace

void BuildActionTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetActionTypeGroup(), requestedVersion, currentVersion, kActionFields,
                 {InitActionDefaults, nullptr, nullptr});
}

bool IsImmediateExecutionType(int executionType) {
  switch (executionType) {
    case 1: case 2: case 7: case 13: case 15: case 16: case 18: case 19: case 20:
    case 22: case 24: case 26: case 28: case 34: case 35: case 36:
      return true;
    default:
      return false;
  }
}

bool IsBlockOpeningCommand(int command) {
  switch (command) {
    case 69: case 79: case 84: case 92: case 95: case 103: case 123: case 140:
      return true;
    default:
      return false;
  }
}

bool IsSoundCommand(int command) { return command == 24 || command == 59 || command == 72; }

TObjectHandle TSAction::GetCommand() const { return handle_.GetLink(xmlname::ActionCommand); }

TObjectHandle TSAction::GetFixture() const { return handle_.GetLink(xmlname::ActionFixture); }

int TSAction::GetExecutionType() const { return handle_.GetInt(xmlname::ActionExecutionType); }

namespace {

// Drops the number and indentation an earlier renaming put in front; a name
// made only of blanks and digits, or starting with neither, stays whole.
std::string WithoutNumbering(const std::string& name) {
  const size_t first = name.find_first_not_of(" 0123456789");
  if (first == std::string::npos || first == 0) return name;
  return name.substr(first);
}

}  // namespace

void TSAction::UpdateActionPartNames(bool numbered) {
  TObjectList parts;
  handle_.GetLinksSorted(xmlname::ActionActionParts, parts);
  int depth = 0;
  int index = 1;
  for (TObjectHandle& part : parts) {
    std::string name;
    if (numbered) {
      char number[16];
      std::snprintf(number, sizeof number, "%2d ", index);
      name = number;
    }
    const int command = part.GetInt(xmlname::ActionPartCommand);
    const int indent = command == kActionPartElse ? depth - 1 : depth;
    if (depth > 0 && indent > 0) name.append(static_cast<size_t>(indent) * 2, ' ');
    name += WithoutNumbering(part.GetName().ToWx());
    part.SetName(TUtf8String(name));
    if (IsBlockOpeningCommand(command))
      ++depth;
    else if (command == kActionPartEndBlock)
      --depth;
    ++index;
  }
}
