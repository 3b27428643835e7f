// The game's key bindings and the rules that decide what a key does. Every
// action of GameActions is bound to the key code in its ActionExecutionType
// (a released key counts as its code + 10000); only the first binding of a
// code is ever considered. Whether that binding may start depends on what
// the game is doing: a cut-scene lets Escape skip it and otherwise admits
// only the bindings that skip texts or reveal hotspots, and only while a
// text is shown; a shown text or a running dialog hold back the others.
//
// The game control gathers the state (TKeyState) and carries out the
// answer of ReactToKey; the rules themselves live here so they can be read
// (and tested) as one table.
#pragma once

#include <vector>

#include "datastruct/objecthandle.h"

// A released key reaches the bindings as its code plus this.
inline constexpr int kKeyReleaseOffset = 10000;
inline constexpr int kEscapeKeyCode = 27;
// The window system's code of a key it does not know; it starts no action.
inline constexpr int kUnknownKeyCode = 0;

struct TKeyAction {
  int keyCode = 0;
  // Runs while a cut-scene or a hidden cursor restricts the keys: the action
  // skips texts or shows the hotspots.
  bool alwaysRun = false;
  TObjectHandle action;
};

// One binding per game action, in GameActions order.
std::vector<TKeyAction> BuildKeyActions(const TObjectHandle& gameObject);
// The first binding of the code; null when none, and for kUnknownKeyCode.
const TKeyAction* FindKeyAction(const std::vector<TKeyAction>& actions, int keyCode);
// The code a key release is bound with (kUnknownKeyCode stays itself).
int ReleasedKeyCode(int keyCode);

// What the game is doing when a key arrives.
struct TKeyState {
  bool cutscene = false;            // GameCutsceneAction is set
  bool hideCursor = false;          // GameHideCursor
  bool alwaysAllowSkipText = false;  // GameAlwaysAllowSkipText
  bool textActive = false;          // a current text exists and is active
  bool dialogRunning = false;
  bool executeActionsDuringDialog = false;  // GameExecuteActionsDuringDialog
};

enum class TKeyReaction { kNothing, kSkipCutscene, kStartAction };

// The reaction to a key (after the debug console has passed it on). Typed
// text never starts a key action: the key press that produced it already
// had its chance.
TKeyReaction ReactToKey(const TKeyState& state, bool textInput, int keyCode, const TKeyAction* binding);
