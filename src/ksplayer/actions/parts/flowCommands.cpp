// The commands that move the action along: jumps, pauses, ending the action,
// starting and stopping other actions, and quitting the game.
#include <cstdint>

#include "datastruct/datagrp.h"
#include "ksplayer/actions/actionCall.h"
#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/actions/parts/controlCommands.h"
#include "ksplayer/gameControl.h"
#include "ksplayer/traceFlags.h"
#include "kstables/gameXmlNames.h"

using namespace xmlname;

namespace {

// Int not 0: AltInt is a 1-based part number; else AltInt is relative to
// this part. A target outside the action ends it.
void JumpToPart(TActionCall& call) {
  const int64_t target = call.Int() != 0 ? int64_t{call.AltInt()} - 1
                                         : int64_t{call.Active().GetInt(ActionActionPartIndex)} + call.AltInt();
  call.JumpTo(target >= 0 && target < call.PartCount() ? static_cast<int>(target) : -1);
}

int64_t PauseUnitMs(int unit) {
  switch (unit) {
    case 1: return 1000;   // seconds
    case 2: return 60000;  // minutes
    default: return 1;
  }
}

// The first call starts the timer and waits at least one frame; later calls
// wait while the timer shows at most the duration.
void Pause(TActionCall& call) {
  TObjectHandle active = call.Active();
  if (call.IsSkipping()) {
    // Passed over; a pause that was waiting must not leave its timer
    // running for the next pause of the action.
    active.SetBool(ActionTimerStarted, false, kWriteNotifyOnChange);
    return;
  }
  TStopwatch& timer = call.Action().PauseTimer();
  if (!active.GetBool(ActionTimerStarted)) {
    active.SetBool(ActionTimerStarted, true, kWriteNotifyOnChange);
    timer.Restart();
    call.Wait();
    return;
  }
  const TObjectHandle value = call.Link();
  const int64_t duration = (value.IsNull() ? call.Int() : ReadValue(value)) * PauseUnitMs(call.AltInt());
  if (timer.Elapsed() <= duration) {
    call.Wait();
    return;
  }
  active.SetBool(ActionTimerStarted, false, kWriteNotifyOnChange);
}

void StopCurrentAction(TActionCall& call) {
  call.EndAction();
  const TObjectHandle& active = call.Active();
  KS_TRACE(kTraceActions, "Current action stopped: \"%s\" (active id: %d, data id: %d)", active.GetName().CStr(),
           active.GetObjectId().GetObjectId(), call.Action().GetDataObject().GetObjectId().GetObjectId());
}

void StartStopAction(TActionCall& call) {
  if (call.Int() != 0) {
    TGAction::DeleteRunningAction(call.Link(), true);
    return;
  }
  TGAction* started = TGAction::AddRunningAction(call.Link());
  // A skip runs what the cut-scene starts to its end too.
  if (started && call.IsSkipping()) started->Execute(true, call.SkipContext());
}

void QuitGame(TActionCall& call) {
  if (TGameControl* control = GetGameControl()) control->RequestQuit();
  call.EndCallNow();
}

}  // namespace

void RegisterFlowCommands(TActionCommandGroupRegistrar& group) {
  group.Add(eCmdJumpToPart, &JumpToPart);
  group.Add(eCmdPause, &Pause);
  group.Add(eCmdStopCurrentAction, &StopCurrentAction);
  group.Add(eCmdStartStopAction, &StartStopAction);
  group.Add(eCmdQuitGame, &QuitGame);
}
