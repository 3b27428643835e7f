// Running actions through a savegame. Their execution state lives in the
// active copies already; before a save each action writes the pause time it
// has spent and says whether it is saved, and after a load the list is
// rebuilt from the loaded copies, each action going on at its saved part.
#include <algorithm>

#include "baselib/log.h"
#include "datastruct/datagrp.h"
#include "datastruct/kestrovane.h"
#include "ksplayer/actions/actionEvth.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/gameControl.h"
#include "ksplayer/menuPause.h"
#include "ksplayer/traceFlags.h"
#include "kstables/gameXmlNames.h"
#include "kstables/tableIds.h"

using namespace xmlname;

void TGAction::PrepareRunningActionsForSave() {
  for (const auto& running : List()) {
    TGAction& action = *running;
    if (action.done_) {
      if (!action.handle_.IsEmpty()) action.handle_.SetNotSaved(true);
      continue;
    }
    // A waiting pause keeps what it has spent. A suspended action's timer
    // still runs from before the menu: the menu's time is left out. An
    // action saved outside a menu (by an action part or a script) writes its
    // time too, or its pause would start again after the load.
    if (action.handle_.GetBool(ActionTimerStarted)) {
      TStopwatch spent = action.timer_;
      if (action.suspended_) spent.Shift(MenuPauseStopwatch().Elapsed());
      action.handle_.SetInt(ActionPauseTime, spent.Elapsed(), kWriteNotifyOnChange);
    }
    action.handle_.SetNotSaved(false);
  }
}

void TGAction::LoadActions() {
  // The old actions hold the copies the load replaced; they go at the next
  // removal (one of them may be executing the part that loaded).
  for (const auto& running : List()) running->done_ = true;
  TGameControl* control = GetGameControl();
  TKestrovane* project = control ? control->GetGameData() : nullptr;
  if (!project) return;
  TObjectList actives;
  project->GetTableObjects(eActiveActions, &actives, false);
  for (const TObjectHandle& active : actives) {
    const TObjectHandle action = active.GetLink(ActionSavedObject);
    if (action.IsNull()) {
      if (IsTracing(kTraceActions))
        LOG_WARN("Failed to load action: \"%s\" (active id: %d). Could not find original action.",
                 active.GetName().CStr(), active.GetObjectId().GetObjectId());
      continue;
    }
    auto running = std::make_unique<THAction>(active, action);
    running->suspended_ = false;
    running->timer_.Restart();
    // The time already spent; a savegame's negative time counts as none.
    running->timer_.Shift(-std::max(active.GetInt(ActionPauseTime), 0));
    running->done_ = false;
    KS_TRACE(kTraceActions, "Action loaded: %s", running->Describe().c_str());
    List().push_back(std::move(running));
  }
}
