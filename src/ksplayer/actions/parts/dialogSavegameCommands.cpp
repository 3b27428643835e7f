// The commands of dialogs, the language and savegames. Dialogs and
// savegames go through the game control; the savegame commands choose what
// the savegame holds of the running action itself.
#include "datastruct/datagrp.h"
#include "ksplayer/actions/actionCall.h"
#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/actions/parts/interfaceCommands.h"
#include "ksplayer/gameControl.h"
#include "ksplayer/scenes/sceneEvth.h"
#include "ksplayer/traceFlags.h"
#include "kstables/gameXmlNames.h"

using namespace xmlname;

namespace {

// Slots an action part may name.
constexpr int kFirstSlot = 0;
constexpr int kLastSlot = 99;

void StartDialog(TActionCall& call) {
  // After an END_DIALOG of this call the dialog is not started.
  if (call.IsDialogEnded()) return;
  if (TGameControl* control = GetGameControl()) control->StartDialog(call.Link());
}

void EndDialog(TActionCall& call) {
  if (TGameControl* control = GetGameControl()) control->EndDialog();
  call.SetDialogEnded();
}

void ChangeLanguage(TActionCall& call) { call.Game().AddLink(GameStandardLanguage, call.Link(), true); }

void DeleteSavegame(TActionCall& call) {
  if (TGameControl* control = GetGameControl()) control->DeleteSavegame(call.Int() == 0 ? -1 : call.AltInt());
}

void ScrollSavegames(TActionCall& call) {
  TGameControl* control = GetGameControl();
  if (THScene* scene = control ? control->GetScene() : nullptr) scene->ScrollSavegameList(call.Int() != 0);
}

// A savegame is neither loaded nor saved while a scene change fades; the
// part is passed over.
bool IsFading(TActionCall& call, const char* what) {
  TGameControl* control = GetGameControl();
  THScene* scene = control ? control->GetScene() : nullptr;
  if (!scene || !scene->IsFading()) return false;
  if (IsTracing(kTraceActions))
    LOG_WARN("'%s' action part of action '%s' (data id: %d) was not executed because scene is currently faded.", what,
             call.Action().GetDataObject().GetName().CStr(), call.Action().GetDataObject().GetObjectId().GetObjectId());
  return true;
}

// The savegame holds the action placed after this part, so a load goes on
// there; a save by the last part ends the action.
void SaveAndContinue(TActionCall& call, TGameControl& control, int slot) {
  TObjectHandle active = call.Active();
  const int index = active.GetInt(ActionActionPartIndex);
  active.SetInt(ActionActionPartIndex, index + 1, kWriteOnChange);
  if (index + 1 >= call.PartCount()) call.Action().SetDone();
  control.SaveSavegameSlot(slot);
  active.SetInt(ActionActionPartIndex, index, kWriteOnChange);
}

// The savegame does not hold the action: it is done while it is saved, and
// goes on afterwards (the autosave part).
void SaveWithoutAction(TActionCall& call, TGameControl& control, int slot) {
  const bool done = call.Action().IsDone();
  call.Action().SetDone(true);
  control.SaveSavegameSlot(slot);
  call.Action().SetDone(done);
}

void LoadSaveGame(TActionCall& call) {
  TGameControl* control = GetGameControl();
  if (!control || IsFading(call, "Load/Save game")) return;
  if (call.Int() == 0) {
    // The load replaces the running actions, this one too.
    call.EndAction();
    control->LoadSavegameSlot(-1);
    return;
  }
  if (call.AltInt() != 0) {
    SaveAndContinue(call, *control, -1);
    return;
  }
  // Save and end: the action is done before the save, so the savegame does
  // not hold it, and stays done; the parts after this one still run in this
  // call until one waits.
  call.EndActionAfterThisCall();
  control->SaveSavegameSlot(-1);
}

void LoadSaveAutosave(TActionCall& call) {
  TGameControl* control = GetGameControl();
  if (!control || IsFading(call, "Load/Save autosave")) return;
  const int slot = call.AltInt();
  const bool validSlot = slot >= kFirstSlot && slot <= kLastSlot;
  if (call.Int() == 0) {
    call.EndAction();
    if (validSlot) control->LoadSavegameSlot(slot);
    return;
  }
  if (!validSlot) return;
  if (call.AltInt2() != 0)
    SaveAndContinue(call, *control, slot);
  else
    SaveWithoutAction(call, *control, slot);
}

}  // namespace

void RegisterDialogSavegameCommands(TActionCommandGroupRegistrar& group) {
  group.Add(eCmdStartDialog, &StartDialog);
  group.Add(eCmdEndDialog, &EndDialog);
  group.Add(eCmdChangeLanguage, &ChangeLanguage);
  group.Add(eCmdDeleteSavegame, &DeleteSavegame);
  group.Add(eCmdScrollSavegames, &ScrollSavegames);
  group.Add(eCmdLoadSaveGame, &LoadSaveGame);
  group.Add(eCmdLoadSaveAutosave, &LoadSaveAutosave);
}
