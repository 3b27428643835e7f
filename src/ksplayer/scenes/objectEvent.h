// What a drawn object receives from the interaction state and hands around
// while it handles a mouse event: the event itself (TObjectEvent), the rules
// a hit test follows (UseRules) and what the handling found (EventResult).
#pragma once

#include "datastruct/objecthandle.h"

class TGCharacter;

// Event kinds of a TObjectEvent.
enum TObjectEventKind : int {
  kEventNone = 0,
  kEventLeftClick = 1,
  kEventRightClick = 2,
  kEventLeftDoubleClick = 3,
  kEventLeftHold = 4,
  kEventMouseEnters = 5,
  kEventMouseLeaves = 6,
  kEventMiddleClick = 7,
  kEventWheelUp = 8,
  kEventWheelDown = 9,
};

struct TObjectEvent {
  TObjectEvent() = default;
  TObjectEvent(int kind, const TObjectHandle& command, const TObjectHandle& usedItem, bool itemPicked,
               TGCharacter* actingCharacter)
      : usedItem(usedItem), itemPicked(itemPicked), kind(kind), command(command), actingCharacter(actingCharacter) {}

  TObjectHandle usedItem;  // an Objects object or empty
  bool itemPicked = false;  // the used item hangs on the cursor
  int kind = kEventNone;
  TObjectHandle command;  // a Buttons object or empty
  TGCharacter* actingCharacter = nullptr;  // not owned
};

// What a hit test may find, from the active command.
struct UseRules {
  bool objectsUsable = true;
  bool charactersUsable = true;
  TObjectHandle excludedCharacter;  // a Characters object, empty for none
};

// Filled while one event is handled.
struct EventResult {
  bool executed = false;       // an action was started now
  bool walkPending = false;    // a matching action needs the character to walk there first
  bool near = false;           // in an interface, or the acting character stands at the object
  bool comment = false;        // near with a command or item: comment or give when nothing runs
  bool itemPicked = false;     // the event came with a picked item
  bool commandChanged = false; // the active command changed during the search
  bool walkAllowed = true;     // default walking applies
};
