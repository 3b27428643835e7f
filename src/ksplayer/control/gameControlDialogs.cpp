// The running dialog: the game control's one choice area shows it (the
// dialog's lines for the current character to choose), GameDialog names it
// for the actions and savegames, and the cursor is the character's dialog
// cursor while it runs. Also the active command taken back from the current
// character's interfaces, which a dialog's end returns the cursor to.
#include "datastruct/datagrp.h"
#include "ksplayer/characters/characterGame.h"
#include "ksplayer/control/cursorControl.h"
#include "ksplayer/control/gameControlEvth.h"
#include "ksplayer/interfaces/dialogArea.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"

using namespace xmlname;

bool THGameControl::IsDialogRunning() const { return !dialogArea_->GetDialog().IsNull(); }

TObjectHandle THGameControl::GetDialog() { return dialogArea_->GetDialog(); }

void THGameControl::StartDialog(const TObjectHandle& dialog) {
  if (!game_ || IsDialogRunning()) return;
  TObjectHandle gameObject = game_->GetGameObject();
  if (currentCharacter_) {
    const TObjectHandle cursor = currentCharacter_->GetHandle().GetLink(CharacterDialogCursor);
    if (!cursor.IsNull()) cursorControl_->ChangeCursor(cursor.GetObjectId().GetObjectId(), true);
  }
  if (dialog.IsNull())
    gameObject.ClearLink(GameDialog, true);
  else
    gameObject.AddLink(GameDialog, dialog, true);
  dialogArea_->SetDialog(dialog);
}

void THGameControl::EndDialog() {
  if (!game_ || !IsDialogRunning()) return;
  dialogArea_->Reset();
  TObjectHandle gameObject = game_->GetGameObject();
  gameObject.ClearLink(GameDialog, true);
  const TObjectHandle command = gameObject.GetLink(GameActiveCommand);
  if (!command.IsNull()) cursorControl_->SetCursor(false, command.GetObjectId().GetObjectId(), false);
}

void THGameControl::RestoreDialog() {
  if (!game_) return;
  dialogArea_->SetDialog(game_->GetGameObject().GetLink(GameDialog));
}

bool THGameControl::DrawDialog() {
  if (!IsDialogRunning()) return false;
  cursorControl_->SetVisible(true);
  // The area stands in game coordinates; the texts drawn before it left the
  // scene's scroll in place.
  SetCurrent();
  dialogArea_->Draw();
  return true;
}

void THGameControl::RestoreActiveCommand() {
  if (!currentCharacter_ || !game_) return;
  TObjectHandle character = currentCharacter_->GetHandle();
  TObjectList interfaces;
  character.GetLinksSorted(CharacterInterfaces, interfaces);
  for (const TObjectHandle& interface : interfaces) {
    const TObjectHandle command = interface.GetLink(InterfaceActiveCommand);
    if (command.IsNull()) continue;
    if (character.GetLink(CharacterActiveCommand) == command)
      game_->GetGameObject().AddLink(GameActiveCommand, command, true);
    else
      character.AddLink(CharacterActiveCommand, command, true);
    return;
  }
}
