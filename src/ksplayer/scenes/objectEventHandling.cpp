// What a drawn object does with an object event: which of its actions
// matches the event, the active command and the used item; whether it runs
// at once or the character walks there first; the fallbacks when nothing
// matches (a double click or hold tried again as a click, the used item's
// own actions) and the default behaviour (walking there, a comment, giving
// the item, the command going back to the standard one).
#include <algorithm>
#include <vector>

#include "datastruct/datagrp.h"
#include "datastruct/parentWalk.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/characters/characterGame.h"
#include "ksplayer/managedObject.h"
#include "ksplayer/runningGame.h"
#include "ksplayer/scenes/interactionState.h"
#include "ksplayer/ways/polygons.h"
#include "kstables/action.h"
#include "kstables/button.h"
#include "kstables/gameXmlNames.h"
#include "kstables/isInTable.h"
#include "kstables/tableIds.h"

using namespace xmlname;

namespace {

// Execution types (ActionExecutionType) and the search keys among them.
enum : int {
  // Values 10, 11, 18 and 19 are search keys rather than stored types: Matches turns each into a
  // test of type 6 or 17 plus a command and fixture check, so no action's type is ever compared
  // with them directly.
  kTypeRightClick = 0,
  kTypeMouseEnters = 1,
  kTypeMouseLeaves = 2,
  kTypeFixtureDropped = 3,
  kTypeActionCommand = 6,
  kTypeLeftClickIm = 7,
  kKeyCommandNoFixture = 10,    // type 6, command, no fixture
  kKeyCommandWithItem = 11,     // type 6, command, the used item or "any"
  kTypeDoubleClick = 12,
  kTypeDoubleClickIm = 13,
  kTypeHold = 14,
  kTypeHoldIm = 15,
  kTypeRightClickIm = 16,
  kTypeActionCommandIm = 17,
  kKeyCommandNoFixtureIm = 18,  // type 17, command, no fixture
  kKeyCommandWithItemIm = 19,   // type 17, command, the used item or "any"
  kTypeFixtureDroppedIm = 20,
  kTypeActionCommandBoth = 21,
  kTypeActionCommandImBoth = 22,
  kTypeActionCommandOther = 23,
  kTypeActionCommandImOther = 24,
  kTypeFixtureDroppedBoth = 25,
  kTypeFixtureDroppedImBoth = 26,
  kTypeFixtureDroppedOther = 27,
  kTypeFixtureDroppedImOther = 28,
  kTypeMiddleClick = 33,
  kTypeMiddleClickIm = 34,
  kTypeWheelUp = 35,
  kTypeWheelDown = 36,
};

// Values of GameCommandBehaviour.
enum : int { kResetAfterActionAndComment = 0, kResetAfterAction = 2 };

// The action's command is the event's command button, or a group holding it.
bool CommandMatches(const TObjectHandle& action, const TObjectHandle& command) {
  // An empty command never matches, so every command-keyed action needs an active command.
  if (command.IsEmpty()) return false;
  const TObjectHandle actionCommand = action.GetLink(ActionCommand);
  // A command button named directly must be the event's command; otherwise the members of its
  // ButtonGroup are tried, so an action naming a group answers to any command in it.
  if (TTButton(actionCommand).IsCommand() && actionCommand == command) return true;
  TObjectList group;
  actionCommand.GetLinks(ButtonGroup, 0, group);
  return std::any_of(group.begin(), group.end(), [&](const TObjectHandle& member) { return member == command; });
}

bool FixtureIsItemOrAny(const TObjectHandle& fixture, const TObjectHandle& item) {
  // An "any" fixture matches even when no item is used; an empty fixture never matches here, so
  // the with-item keys need an action that names a fixture.
  return fixture.IsAny() || (!fixture.IsEmpty() && fixture == item);
}

bool Matches(int candidate, const TObjectHandle& action, const TObjectEvent& event) {
  const int type = action.GetInt(ActionExecutionType);
  const TObjectHandle fixture = action.GetLink(ActionFixture);
  // Example: a chosen key and the command "use" under kKeyCommandWithItem match a type 6 action
  // whose command is "use" or a group holding it, and whose fixture is the key or "any".
  switch (candidate) {
    case kTypeFixtureDropped:
    case kTypeFixtureDroppedIm:
    case kTypeFixtureDroppedBoth:
    case kTypeFixtureDroppedImBoth:
    case kTypeFixtureDroppedOther:
    case kTypeFixtureDroppedImOther: return type == candidate && FixtureIsItemOrAny(fixture, event.usedItem);
    case kKeyCommandNoFixture:
      return type == kTypeActionCommand && CommandMatches(action, event.command) && fixture.IsEmpty();
    case kKeyCommandNoFixtureIm:
      return type == kTypeActionCommandIm && CommandMatches(action, event.command) && fixture.IsEmpty();
    case kKeyCommandWithItem:
      return type == kTypeActionCommand && CommandMatches(action, event.command) &&
             FixtureIsItemOrAny(fixture, event.usedItem);
    case kKeyCommandWithItemIm:
      return type == kTypeActionCommandIm && CommandMatches(action, event.command) &&
             FixtureIsItemOrAny(fixture, event.usedItem);
    case kTypeActionCommandBoth:
    case kTypeActionCommandImBoth:
    case kTypeActionCommandOther:
    case kTypeActionCommandImOther:
      return type == candidate && CommandMatches(action, event.command) && FixtureIsItemOrAny(fixture, event.usedItem);
    // Left click, right click, enter, leave, double click, hold, middle click and the wheel only
    // need the type to be equal.
    default: return type == candidate;
  }
}

// The candidates after which the acting character turns to the object and
// stops, when the game asks for it.
bool AlignsCharacter(int candidate) {
  // Only these seven immediate candidates turn the character; kTypeLeftClickIm and the Both/Other
  // command and drop types never do.
  switch (candidate) {
    case kTypeDoubleClickIm:
    case kTypeHoldIm:
    case kTypeRightClickIm:
    case kKeyCommandNoFixtureIm:
    case kKeyCommandWithItemIm:
    case kTypeFixtureDroppedIm:
    case kTypeMiddleClickIm: return true;
    default: return false;
  }
}

// The used item's own actions are searched with these, naming this object
// as their fixture.
void DeriveItemCandidates(const std::vector<int>& candidates, std::vector<int>& derived) {
  // Each with-item candidate maps to its Other variant, then its Both variant. Candidates without
  // an item map to nothing. Example: a left click with a picked item gives {3, 25, 20, 26}, which
  // derives {27, 25, 28, 26}.
  for (int candidate : candidates) {
    switch (candidate) {
      case kTypeFixtureDropped: derived.insert(derived.end(), {kTypeFixtureDroppedOther, kTypeFixtureDroppedBoth}); break;
      case kTypeFixtureDroppedIm:
        derived.insert(derived.end(), {kTypeFixtureDroppedImOther, kTypeFixtureDroppedImBoth});
        break;
      case kKeyCommandWithItem:
        derived.insert(derived.end(), {kTypeActionCommandOther, kTypeActionCommandBoth});
        break;
      case kKeyCommandWithItemIm:
        derived.insert(derived.end(), {kTypeActionCommandImOther, kTypeActionCommandImBoth});
        break;
      default: break;
    }
  }
}

// The interface whose command list holds the command (through a group
// button when it is one of a group's commands).
TObjectHandle InterfaceOfCommand(const TObjectHandle& command) {
  return FindAncestor(command, [](const TObjectHandle& holder) { return IsInTable(holder, eInterfaces); });
}

}  // namespace

// Candidates are appended and never cleared here, so a caller that reuses the list must clear it
// first. near is only ever raised, never reset; the other three flags are reset on every call.
void TManagedObject::CollectExecutionTypes(const TObjectEvent& event, std::vector<int>& candidates,
                                           EventResult& result) {
  // In the shown scene's menu, clicks get only their immediate types and never a comment.
  const bool menu = IsShownSceneMenu();
  result.comment = false;
  result.itemPicked = false;
  result.walkAllowed = true;
  if (inInterface_ || (event.actingCharacter && IsNear(event.actingCharacter->GetHandle()))) result.near = true;
  const bool withItem = !event.usedItem.IsEmpty();
  auto append = [&](std::initializer_list<int> types) { candidates.insert(candidates.end(), types); };
  auto noWalkNoComment = [&]() {
    result.walkAllowed = false;
    result.comment = false;
  };
  switch (event.kind) {
    case kEventLeftClick:
      append({kTypeLeftClickIm});
      if (menu) break;
      // Only a left click can lead to a comment, and only when the character already stands at the
      // object or the object is in an interface.
      result.comment = result.near;
      if (!withItem) {
        append({kKeyCommandNoFixture, kKeyCommandNoFixtureIm});
      } else if (event.itemPicked) {
        append({kTypeFixtureDropped, kTypeFixtureDroppedBoth, kTypeFixtureDroppedIm, kTypeFixtureDroppedImBoth});
        result.itemPicked = true;
      } else {
        append({kKeyCommandWithItem, kTypeActionCommandBoth, kKeyCommandWithItemIm, kTypeActionCommandImBoth});
      }
      break;
    case kEventRightClick:
      if (!menu) append({kTypeRightClick});
      append({kTypeRightClickIm});
      break;
    case kEventLeftDoubleClick:
      if (!menu) append({kTypeDoubleClick});
      append({kTypeDoubleClickIm});
      break;
    case kEventLeftHold:
      if (!menu) append({kTypeHold});
      append({kTypeHoldIm});
      break;
    case kEventMouseEnters:
      append({kTypeMouseEnters});
      noWalkNoComment();
      break;
    case kEventMouseLeaves:
      append({kTypeMouseLeaves});
      noWalkNoComment();
      break;
    case kEventMiddleClick:
      if (!menu) append({kTypeMiddleClick});
      append({kTypeMiddleClickIm});
      break;
    case kEventWheelUp:
      append({kTypeWheelUp});
      noWalkNoComment();
      break;
    case kEventWheelDown:
      append({kTypeWheelDown});
      noWalkNoComment();
      break;
    default: break;
  }
  // Example: a near left click with the standard command and no item starts with comment true but
  // ends false, so the default behaviour walks or does nothing instead of commenting.
  if ((TTButton(event.command).IsStandardCommand() && !withItem) || menu) result.comment = false;
}

// Actions form the outer loop, so an earlier action beats a better-ranked candidate. The first hit
// that runs or needs a walk ends the whole search.
void TManagedObject::ExecuteObjectCommand(const TObjectList& actions, const std::vector<int>& candidates,
                                          const TObjectEvent& event, EventResult& result) {
  result.executed = false;
  result.walkPending = false;
  for (const TObjectHandle& action : actions) {
    for (int candidate : candidates) {
      if (!Matches(candidate, action, event)) continue;
      // An action runs now when the character is near or the type is immediate. Otherwise it only
      // flags a pending walk and does not run.
      if (result.near || IsImmediateExecutionType(candidate))
        result.executed = true;
      else if (!action.GetLink(ActionFixture).IsAny())
        result.walkPending = true;
      else
        continue;  // an "any" fixture acts only where the character stands
      // Aligning happens after any hit with an aligning candidate, whether the action runs now or
      // waits for a walk.
      TGCharacter* character = event.actingCharacter;
      if (character && !inInterface_ && AlignsCharacter(candidate) &&
          RunningGameObject().GetBool(GameAlignCharacterOnImExecution)) {
        character->StopWalking(true);
        const TPoint from = character->GetHandle().GetPoint(CharacterPosition);
        TObjectHandle characterObject = character->GetHandle();
        characterObject.SetInt(CharacterDirection,
                               GetDirectionAngle(static_cast<float>(x_ - from.x), static_cast<float>(y_ - from.y)),
                               kWriteNotifyOnChange);
      }
      // A walk-pending hit returns without starting the action, which leaves the default behaviour
      // free to send the character.
      if (result.executed) TGAction::AddRunningAction(action);
      return;
    }
  }
}

void TManagedObject::HandleEvent(TObjectEvent& event) {
  // The owner is told first, before this object searches its own actions.
  ForwardEventToOwner(event);
  EventResult result;
  std::vector<int> candidates;
  CollectExecutionTypes(event, candidates, result);
  const bool entersOrLeaves = event.kind == kEventMouseEnters || event.kind == kEventMouseLeaves;
  // Enter and leave events, and objects in an interface, never turn the character.
  if (!entersOrLeaves && !inInterface_ && event.actingCharacter) {
    const TObjectHandle character = event.actingCharacter->GetHandle();
    if (IsNear(character)) TurnCharacterToward(character);
  }
  const TObjectHandle game = RunningGameObject();
  // The active command is recorded before any action runs, so the default behaviour can tell
  // whether an action changed it.
  const TObjectHandle commandBefore = game.GetLink(GameActiveCommand);
  TObjectList actions;
  GetActions(actions);
  ExecuteObjectCommand(actions, candidates, event, result);
  if (!result.executed && !result.walkPending) {
    // A double click or hold that found nothing is retried as a left click. Its candidates replace
    // the first ones, so the item search below derives from the click's candidates. A right
    // click's {0, 16} derive nothing, so its item search never runs.
    if (event.kind == kEventLeftDoubleClick || event.kind == kEventLeftHold) {
      TObjectEvent click(kEventLeftClick, event.command, event.usedItem, event.itemPicked, event.actingCharacter);
      candidates.clear();
      CollectExecutionTypes(click, candidates, result);
      ExecuteObjectCommand(actions, candidates, click, result);
    }
    if (!result.executed && !result.walkPending && !event.usedItem.IsEmpty() && usedItemTarget_) {
      std::vector<int> itemCandidates;
      DeriveItemCandidates(candidates, itemCandidates);
      if (!itemCandidates.empty()) {
        TObjectList itemActions;
        event.usedItem.GetLinksSorted(ObjectActions, itemActions);
        // The used-item field now carries this object, so the item's own actions match when their
        // fixture names this object.
        TObjectEvent onThis(event.kind, event.command, handle_, event.itemPicked, event.actingCharacter);
        ExecuteObjectCommand(itemActions, itemCandidates, onThis, result);
      }
    }
  }
  result.commandChanged = !(game.GetLink(GameActiveCommand) == commandBefore);
  // Menus and objects flagged with no default behaviour skip walking, comments, giving and the
  // command reset.
  if (!noDefaultBehaviour_ && !IsShownSceneMenu()) ExecuteDefaultBehaviour(event, result);
}

void TManagedObject::ExecuteDefaultBehaviour(TObjectEvent& event, EventResult& result) {
  TGCharacter* character = event.actingCharacter;
  const bool withItem = !event.usedItem.IsEmpty();
  // When nothing runs, a give command or a held item first offers the item to the object. If
  // ReceiveItem refuses, the character comments instead.
  if (!result.executed) {
    if (result.comment) {
      const bool gives = event.command.GetInt(ButtonCommandType) == eButtonGive || result.itemPicked;
      if (gives && withItem && ReceiveItem(event)) {
        // the item was given
      } else if (character) {
        character->SayComment(event.command);
      }
    } else if (result.walkAllowed && !result.near && character) {
      WalkCurrentCharacterHere(character->GetHandle(), event.kind);
    }
  }
  // A command set by the action itself is kept.
  if (result.commandChanged) return;
  // The reset goes on only after a run that allows walking, or after a comment. Enter, leave and
  // wheel runs stop here, and so do walk-pending events, which keep their command for the arrival.
  if (result.executed ? !result.walkAllowed : !result.comment) return;
  TObjectHandle game = RunningGameObject();
  // An item that was chosen but not held is dropped after every action or comment. A held item
  // stays unless the reset below clears it.
  if (!event.itemPicked && withItem) game.ClearLink(GameUsedItem, true);
  const int behaviour = game.GetInt(GameCommandBehaviour);
  // Behaviour 0 resets after both actions and comments, and 2 only after actions; any other value
  // never resets. Example: with 2, a comment leaves the command active.
  const bool resets = result.executed ? behaviour == kResetAfterActionAndComment || behaviour == kResetAfterAction
                                      : behaviour == kResetAfterActionAndComment;
  if (!resets) return;
  TObjectHandle interface = InterfaceOfCommand(event.command);
  // The command's interface gets its own standard command back. A command outside any interface
  // leaves nothing to reset here.
  if (!interface.IsEmpty()) interface.AddLink(InterfaceActiveCommand, interface.GetLink(InterfaceStandardCommand), true);
  if (event.itemPicked)
    if (TInteractionState* interaction = RunningInteraction()) interaction->ClearUsedItem(true);
}
