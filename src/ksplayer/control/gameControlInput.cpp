// Keys and the mouse from the main loop. Keys: the debug console first,
// then Escape for the cut-scene and the game's key bindings under the rules
// of keyActions.h. The mouse: what is under it, the game's own click
// actions, walking by click and the object events of the interaction.
#include <algorithm>

#include "datastruct/datagrp.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/control/cursorControl.h"
#include "ksplayer/control/gameControlEvth.h"
#include "ksplayer/interfaces/dialogArea.h"
#include "ksplayer/runningGame.h"
#include "ksplayer/scenes/interactionState.h"
#include "ksplayer/scenes/sceneEvth.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"

using namespace xmlname;

namespace {

// Values of CharacterAnimState that the game may let hold the mouse back.
constexpr int kCharacterAnimationState = 4;
constexpr int kRandomAnimationState = 5;

bool IsButtonPress(int code) {
  return code == eEvtMouseLeftButtonDown || code == eEvtMouseRightButtonDown || code == eEvtMouseMiddleButtonDown;
}

}  // namespace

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
  if (!game_ || (scene_ && scene_->IsFading())) return;
  TBusy busy(*this);
  if (HandleConsoleKey(text, keyCode, modifiers)) return;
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

bool THGameControl::AreInterfacesHidden() const {
  const TObjectHandle gameObject = game_->GetGameObject();
  if (gameObject.GetBool(GameHideInterfaces)) return true;
  return gameObject.GetBool(GameAutoHideInterfacesInMenu) && IsShownSceneMenu();
}

void THGameControl::OnMouseMove(const TPoint& position) {
  cursorControl_->SetPosition(position.x, position.y);
  if (!cursorControl_->IsVisible() || !scene_ || !game_) return;
  if (IsDialogRunning()) {
    dialogArea_->UpdateHover(position);
    return;
  }
  lastMousePosition_ = position;
  const TObjectList before = std::move(interfacesUnderMouse_);
  interfacesUnderMouse_.clear();
  if (AreInterfacesHidden() || !HitInterfaces(position)) interaction_->SetCurrentObject(scene_->HitTest(position));
  // An interface the mouse has left says so once.
  for (const TObjectHandle& left : before) {
    if (std::find(interfacesUnderMouse_.begin(), interfacesUnderMouse_.end(), left) != interfacesUnderMouse_.end())
      continue;
    const TObjectHandle action = left.GetLink(InterfaceLeaveAction);
    if (!action.IsNull()) TGAction::AddRunningAction(action);
  }
}

TObjectHandle THGameControl::CharacterInShownScene() const {
  const TObjectHandle gameObject = game_->GetGameObject();
  const TObjectHandle character = gameObject.GetLink(GameCurrentCharacter);
  const TObjectHandle scene = character.GetLink(CharacterScene);
  if (character.IsEmpty() || scene.IsEmpty() || !(scene == gameObject.GetLink(GameCurrentScene))) return {};
  return character;
}

void THGameControl::StartGameAction(int field) {
  const TObjectHandle action = game_->GetGameObject().GetLink(field);
  if (!action.IsEmpty()) TGAction::AddRunningAction(action);
}

void THGameControl::OnMouseClick(const TPoint& position, int code) {
  if (!game_ || !scene_) return;
  TBusy busy(*this);
  // While a text hides the cursor or a dialog runs, a click acts on its
  // release only: the release of a press that had skipped the text or
  // chosen the line, a frame or more later, would reach whatever that
  // started (the next part, the scene under the mouse, the next lines).
  if (!cursorControl_->IsVisible()) {
    if (!IsButtonPress(code)) SkipText();
    return;
  }
  if (IsDialogRunning()) {
    if (!IsButtonPress(code)) dialogArea_->Update();
    return;
  }
  const TObjectHandle gameObject = game_->GetGameObject();
  // The current character's own animations may hold the mouse back.
  const int animState = gameObject.GetLink(GameCurrentCharacter).GetInt(CharacterAnimState);
  switch (gameObject.GetInt(GameDisableInteractionDuringAnim)) {
    case 1:
      if (animState == kCharacterAnimationState) return;
      break;
    case 2:
      if (animState == kCharacterAnimationState || animState == kRandomAnimationState) return;
      break;
    default: break;
  }

  // Buttons other than the left one act on the object at once.
  switch (code) {
    case eEvtMouseRightButtonUp:
      if (cursorControl_->HasItemCursor())
        interaction_->ClearUsedItem(true);
      else
        StartGameAction(GameRightClickAction);
      interaction_->SendEvent(MouseEventToObjectEvent(code));
      return;
    case eEvtMouseMiddleButtonUp:
      StartGameAction(GameMiddleClickAction);
      interaction_->SendEvent(MouseEventToObjectEvent(code));
      return;
    case eEvtMouseWheelUp:
      StartGameAction(GameMouseWheelUpAction);
      interaction_->SendEvent(MouseEventToObjectEvent(code));
      return;
    case eEvtMouseWheelDown:
      StartGameAction(GameMouseWheelDownAction);
      interaction_->SendEvent(MouseEventToObjectEvent(code));
      return;
    case eEvtMouseLeftButtonDoubleClick: StartGameAction(GameLeftDblClickAction); break;
    case eEvtMouseLeftButtonUp: StartGameAction(GameLeftClickAction); break;
    case eEvtMouseLeftButtonHold: StartGameAction(GameLeftHoldAction); break;
    default: break;
  }

  if (scene_->IsInMenu()) scene_->SelectSavegameAt(position);
  const bool overInterface = !interfacesUnderMouse_.empty();
  TObjectHandle walker = CharacterInShownScene();
  const TPoint scenePoint = scene_->ScreenToView(position);
  if (interaction_->HasNoCurrentObject() && !overInterface && !walker.IsEmpty())
    walker.SetPoint(CharacterDestination, scenePoint, kWriteNotify);
  if (!overInterface && interaction_->IsWalkClick()) {
    if (!walker.IsEmpty()) walker.SetPoint(CharacterDestination, scenePoint, kWriteNotify);
    return;
  }
  interaction_->SendEvent(MouseEventToObjectEvent(code));
}

void THGameControl::OnLeftHolding(const TPoint& position) {
  if (!game_ || !cursorControl_->IsVisible()) return;
  TBusy busy(*this);
  StartGameAction(GameLeftHoldingAction);
}

void THGameControl::RefreshMouseMove() {
  if (lastMousePosition_ != TPoint{-1, -1}) OnMouseMove(lastMousePosition_);
}

void THGameControl::ResetInteraction() {
  interaction_->Reset();
  interfacesUnderMouse_.clear();
}
