// CUTSCENE: a cut-scene's begin hides cursor and interfaces and names the
// action as the one Escape skips; its end brings them back. In a skip the end
// is where the skip stops: the rest of the action runs normally from the
// next frame.
#include "datastruct/datagrp.h"
#include "ksplayer/actions/actionCall.h"
#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/actions/parts/controlCommands.h"
#include "kstables/gameXmlNames.h"

using namespace xmlname;

namespace {

void Cutscene(TActionCall& call) {
  TObjectHandle game = call.Game();
  const bool begin = call.Int() == 0;
  game.SetBool(GameHideCursor, begin, kWriteNotifyOnChange);
  game.SetBool(GameHideInterfaces, begin, kWriteNotifyOnChange);
  if (begin) {
    game.AddLink(GameCutsceneAction, call.Active(), true);
    return;
  }
  if (call.IsSkipping() && call.Position() + 1 < call.PartCount()) {
    TObjectHandle active = call.Active();
    active.SetInt(ActionActionPartIndex, call.Position() + 1, kWriteNotifyOnChange);
    call.Wait();
    call.MoveTo(call.Position() + 1);
  }
  game.ClearLink(GameCutsceneAction, true);
}

}  // namespace

void RegisterCutsceneCommand(TActionCommandGroupRegistrar& group) { group.Add(eCmdCutscene, &Cutscene); }
