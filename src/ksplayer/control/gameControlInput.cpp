// Keys from the main loop: the debug console first, then Escape for the
// cut-scene and the game's key bindings under the rules of keyActions.h.
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "ksplayer/actionGame.h"
#include "ksplayer/control/gameControlEvth.h"

using namespace xmlname;

TKeyState THGameControl::CurrentKeyState() {
  const TObjectHandle gameObject = game_->GetGameObject();
  TKeyState state;
  state.cutscene = !gameObject.GetLink(GameCutsceneAction).IsEmpty();
  state.hideCursor = gameObject.GetBool(GameHideCursor);
  state.alwaysAllowSkipText = gameObject.GetBool(GameAlwaysAllowSkipText);
  const TObjectHandle text = gameObject.GetLink(GameCurrentText);
  state.textActive = !text.IsEmpty() && text.GetBool(TextActive);
  state.dialogRunning = !gameObject.GetLink(GameDialog).IsEmpty();
  state.executeActionsDuringDialog = gameObject.GetBool(GameExecuteActionsDuringDialog);
  return state;
}

void THGameControl::OnKeyDown(const std::string& text, int keyCode, int modifiers) {
  if (!game_) return;
  TBusy busy(*this);
  const bool textInput = keyCode == kTextInputKeyCode;
  const TKeyAction* binding = textInput ? nullptr : FindKeyAction(keyActions_, keyCode);
  switch (ReactToKey(CurrentKeyState(), textInput, keyCode, binding)) {
    case TKeyReaction::kSkipCutscene: TGAction::SkipCutscene(); break;
    case TKeyReaction::kStartAction: TGAction::AddRunningAction(binding->action); break;
    case TKeyReaction::kNothing: break;
  }
}

void THGameControl::OnKeyUp(const std::string& text, int keyCode, int modifiers) {
  OnKeyDown(std::string(), ReleasedKeyCode(keyCode), modifiers);
}
