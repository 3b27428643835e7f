// Key bindings and their blocking rules.
#include "ksplayer/control/keyActions.h"

#include "ksplayer/actions/actionCommandTable.h"
#include "kstables/gameXmlNames.h"

namespace {

using namespace xmlname;

// The snoop part's int: 1 shows the hotspots (0 hides them again).
constexpr int kSnoopShows = 1;

// Parts that make sense while the game restricts the keys: skipping the
// shown text, and showing the hotspots.
bool RunsWhileRestricted(const TObjectHandle& action) {
  TObjectList parts;
  action.GetLinks(ActionActionParts, 0, parts);
  for (const TObjectHandle& part : parts) {
    const int command = part.GetInt(ActionPartCommand);
    if (command == eCmdSkipText) return true;
    if (command == eCmdSnoop && part.GetInt(ActionPartInt) == kSnoopShows) return true;
  }
  return false;
}

}  // namespace

std::vector<TKeyAction> BuildKeyActions(const TObjectHandle& gameObject) {
  std::vector<TKeyAction> bindings;
  TObjectList actions;
  gameObject.GetLinks(GameActions, 0, actions);
  bindings.reserve(actions.size());
  for (const TObjectHandle& action : actions)
    bindings.push_back({action.GetInt(ActionExecutionType), RunsWhileRestricted(action), action});
  return bindings;
}

const TKeyAction* FindKeyAction(const std::vector<TKeyAction>& actions, int keyCode) {
  // The code of a key the window system has no code for (and of its
  // release) would find the game's right-click actions, execution type 0.
  if (keyCode == kUnknownKeyCode) return nullptr;
  for (const TKeyAction& binding : actions)
    if (binding.keyCode == keyCode) return &binding;
  return nullptr;
}

int ReleasedKeyCode(int keyCode) { return keyCode == kUnknownKeyCode ? kUnknownKeyCode : keyCode + kKeyReleaseOffset; }

TKeyReaction ReactToKey(const TKeyState& state, bool textInput, int keyCode, const TKeyAction* binding) {
  if (textInput) return TKeyReaction::kNothing;
  if (state.cutscene && keyCode == kEscapeKeyCode) return TKeyReaction::kSkipCutscene;
  if (!binding) return TKeyReaction::kNothing;
  if (state.cutscene || state.hideCursor) {
    const bool admitted = state.alwaysAllowSkipText && binding->alwaysRun && state.textActive;
    return admitted ? TKeyReaction::kStartAction : TKeyReaction::kNothing;
  }
  if (!binding->alwaysRun) {
    if (state.dialogRunning && !state.executeActionsDuringDialog) return TKeyReaction::kNothing;
    if (state.textActive) return TKeyReaction::kNothing;
  }
  return TKeyReaction::kStartAction;
}
