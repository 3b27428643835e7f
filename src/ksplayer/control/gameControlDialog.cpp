// The running dialog: the game control starts and ends it (GameDialog), and
// while it runs its choice area takes the mouse, chooses the cursor's look
// and is drawn over the game.
#include "datastruct/datagrp.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "ksplayer/control/cursorControl.h"
#include "ksplayer/control/gameControlEvth.h"

using namespace xmlname;

TObjectHandle THGameControl::GetDialog() {
  return game_ ? game_->GetGameObject().GetLink(GameDialog) : TObjectHandle();
}

bool THGameControl::IsDialogRunning() { return !GetDialog().IsEmpty(); }

void THGameControl::StartDialog(const TObjectHandle& dialog) {
  if (!game_ || dialog.IsEmpty() || IsDialogRunning()) return;
  TObjectHandle gameObject = game_->GetGameObject();
  const TObjectHandle cursor = gameObject.GetLink(GameCurrentCharacter).GetLink(CharacterDialogCursor);
  if (!cursor.IsEmpty()) cursorControl_->ChangeCursor(cursor.GetObjectId().GetObjectId(), true);
  gameObject.AddLink(GameDialog, dialog, true);
  dialogArea_.SetDialog(dialog);
  // The line under the mouse is lit at once, not at the next move.
  if (lastMousePosition_ != TPoint{-1, -1}) dialogArea_.UpdateHover(lastMousePosition_);
}

void THGameControl::EndDialog() {
  if (!IsDialogRunning()) return;
  dialogArea_.Reset();
  TObjectHandle gameObject = game_->GetGameObject();
  gameObject.ClearLink(GameDialog, true);
  const TObjectHandle command = gameObject.GetLink(GameActiveCommand);
  if (!command.IsEmpty()) cursorControl_->SetCursor(false, command.GetObjectId().GetObjectId(), false);
}

bool THGameControl::DrawDialog() {
  if (!IsDialogRunning()) return false;
  cursorControl_->SetVisible(true);
  dialogArea_.Draw();
  return true;
}
