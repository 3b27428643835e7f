// Typed accessors of Actions objects and the predicates on execution types
// and action-part commands that the action interpreter uses.
#pragma once

#include "kstables/kesObjRef.h"

// The execution types with names; the others are plain numbers.
enum TExecutionType : int {
  eExecutionTypeMouseEntersArea = 1,
  eExecutionTypeMouseLeavesArea = 2,
  eExecutionTypeActionCommand = 6,
  eExecutionTypeLeftMouseClickIm = 7,
  eExecutionTypeLeftMouseDblClickIm = 13,
  eExecutionTypeLeftMouseHoldIm = 15,
  eExecutionTypeRightMouseClickIm = 16,
  eExecutionTypeCommandMouseClickIm = 18,
  eExecutionTypeCombinedCommandMouseClickIm = 19,
  eExecutionTypeFixtureDroppedIm = 20,
  eExecutionTypeActionCommandImBoth = 22,
  eExecutionTypeActionCommandImOther = 24,
  eExecutionTypeFixtureDroppedImBoth = 26,
  eExecutionTypeFixtureDroppedImOther = 28,
};

// Block structure of action parts: openers are the if-like commands.
inline constexpr int kActionPartElse = 5;
inline constexpr int kActionPartEndBlock = 6;

bool IsImmediateExecutionType(int executionType);
bool IsBlockOpeningCommand(int command);
bool IsSoundCommand(int command);

// Accessor of an Actions object; a base of the run-time action.
class TSAction : public TKesObjRef {
 public:
  TSAction() = default;
  explicit TSAction(const TObjectHandle& action) : TKesObjRef(action) {}

  TObjectHandle GetCommand() const;
  TObjectHandle GetFixture() const;
  // -1 for an empty handle.
  int GetExecutionType() const;
  // Renames the parts: optional "%2d " number, two blanks per open block,
  // then the name without an earlier run's number and indentation.
  void UpdateActionPartNames(bool numbered);
};

// Accessor of actions reached through links; no operations of its own.
class TTAction : public TKesObjRef {
 public:
  TTAction() = default;
  explicit TTAction(const TObjectHandle& action) : TKesObjRef(action) {}
};
