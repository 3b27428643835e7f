// The action-part interpreter: steps one running action through its parts
// from where it stood, passing over false if-blocks, until a part waits, the
// action ends or it runs away; and the cut-scene skip, which undoes what the
// cut-scene has shown so far and runs the action to its cut-scene end at once.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <filesystem>

#include "baselib/log.h"
#include "datastruct/datagrp.h"
#include "datastruct/kestrovane.h"
#include "ksplayer/actions/actionCall.h"
#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/gameControl.h"
#include "ksplayer/scenes/sceneEvth.h"
#include "ksplayer/traceFlags.h"
#include "kstables/gameXmlNames.h"
#include "mmedialib/soundInterface.h"

using namespace xmlname;

namespace {

// Parts one call may handle, passed-over ones included; a loop of jumps
// without a waiting part ends there.
constexpr int kMaxPartsPerCall = 10000;
// The scene's pending scroll when none is pending.
constexpr TPoint kNoPendingScroll{-1, -1};

// The nesting counter of a false if-block after passing over a part: a
// nested opener deepens it, the block's own ELSE or END_IF closes it.
int PassOver(int command, int depth) {
  // A savegame may hold any counter: it saturates rather than overflow.
  if (IsBlockOpeningCommand(command)) return depth < INT_MAX ? depth + 1 : depth;
  if (command == eCmdEndIf) return depth > 1 ? depth - 1 : 0;
  if (command == eCmdElse && depth == 1) return 0;
  return depth;
}

TObjectHandle GameObjectOf(const TObjectHandle& object) {
  TKestrovane* project = object.GetOwner();
  return project ? project->GetGameObject() : TObjectHandle();
}

}  // namespace

const TObjectList& TGAction::SortedParts() {
  // Reading the list resolves every link and sorts: once per part and frame
  // it would cost more than the parts themselves. A part added, removed,
  // moved to another action or reordered (order values swapped) changes the
  // count, a part's parent or its order.
  bool same = dataObject_.GetListSize(ActionActionParts) == static_cast<int>(parts_.size());
  const TObjectId& owner = dataObject_.GetObjectId();
  for (size_t i = 0; same && i < parts_.size(); ++i) {
    const TKestrovaneObject* part = parts_[i].Get();
    same = !part->IsInvalid() && part->GetOrder() == partOrders_[i] && ObjectIdEquals(part->GetParentId(), owner);
  }
  if (same) return parts_;
  dataObject_.GetLinksSorted(ActionActionParts, parts_);
  partOrders_.clear();
  for (const TObjectHandle& part : parts_) partOrders_.push_back(part.GetOrder());
  return parts_;
}

void TGAction::Execute(bool skip, TSkipContext* context) {
  // A nested call for an action already under way returns at once, before
  // its undo pass, so actions that start each other cannot recurse.
  if (executing_) return;
  const TObjectList& parts = SortedParts();
  if (skip && !undoing_ && handle_.GetInt(ActionActionPartIndex) > -1) {
    undoing_ = true;
    // A copy: the undo pass runs other actions, which may change this one.
    UndoCutscene(TObjectList(parts), context);
    undoing_ = false;
  }
  if (suspended_ || done_ || executing_) return;
  executing_ = true;

  int index = handle_.GetInt(ActionActionPartIndex);
  if (index < 0) {
    index = 0;
    handle_.SetInt(ActionActionPartIndex, 0, kWriteNotifyOnChange);
  }
  const TActionCommandTable& commands = ActionCommands();
  const int partCount = static_cast<int>(parts.size());
  TActionCall call(*this, parts, skip, context);
  call.MoveTo(index);
  int handled = 0;
  while (call.Position() < partCount) {
    const int command = call.Part().GetInt(ActionPartCommand);
    const int depth = handle_.GetInt(ActionContinueWaitForEndIfElse);
    if (depth > 0) {
      handle_.SetInt(ActionContinueWaitForEndIfElse, PassOver(command, depth), kWriteNotifyOnChange);
    } else if (TActionCommand run = commands.Find(command)) {
      run(call);
      if (call.EndsNow()) {
        executing_ = false;
        return;
      }
    }
    if (++handled > kMaxPartsPerCall) {
      KS_LOG(LOG_WARNING,
             "Action \"%s\" (active id: %d, data id: %d) has executed more than 10000 action parts without a pause. "
             "Action is probably in an endless loop. Execution of action is stopped.",
             handle_.GetName().CStr(), handle_.GetObjectId().GetObjectId(), dataObject_.GetObjectId().GetObjectId());
      done_ = true;
      break;
    }
    // Stopped by a part (DeleteRunningAction of itself): no further part
    // runs. An action ended for the rest of this call runs on to its next
    // waiting part.
    if (call.IsStopped() || (done_ && !call.EndsAfterThisCall())) break;
    call.Advance();
  }
  if (call.Position() >= partCount) done_ = true;
  if (done_) CloseUnterminatedCutscene();
  executing_ = false;
}

void TGAction::CloseUnterminatedCutscene() {
  TObjectHandle game = GameObjectOf(handle_);
  if (game.IsEmpty() || handle_.IsNull() || !(game.GetLink(GameCutsceneAction) == handle_)) return;
  game.SetBool(GameHideCursor, false, kWriteNotifyOnChange);
  game.SetBool(GameHideInterfaces, false, kWriteNotifyOnChange);
  game.ClearLink(GameCutsceneAction, true);
  KS_LOG(IsTracing(kTraceActions) ? LOG_WARNING : LOG_MESSAGE,
         "A cutscene was started in action \"%s\" (data id: %ld) but was not terminated",
         dataObject_.GetQualifiedName(3).c_str(), static_cast<long>(dataObject_.GetObjectId().GetObjectId()));
}

void TGAction::UndoCutscene(const TObjectList& parts, TSkipContext* context) {
  const int current = std::min(handle_.GetInt(ActionActionPartIndex), static_cast<int>(parts.size()));
  int start = 0;
  for (int i = 0; i < static_cast<int>(parts.size()); ++i) {
    if (parts[i].GetInt(ActionPartCommand) == eCmdCutscene && parts[i].GetInt(ActionPartInt) == 0) {
      start = i;
      break;
    }
  }
  TGameControl* control = GetGameControl();
  for (int i = start; i < current; ++i) {
    const TObjectHandle& part = parts[static_cast<size_t>(i)];
    switch (part.GetInt(ActionPartCommand)) {
      case eCmdStartStopAnimation:
        if (part.GetInt(ActionPartInt) == 0) TGAnimation::HideAnimation(part.GetLink(ActionPartLink));
        break;
      case eCmdSayText:
        if (part.GetInt(ActionPartInt) == 1 && control) control->StopText(part.GetLink(ActionPartLink));
        break;
      case eCmdDisplayText:
        if (part.GetInt(ActionPartAltInt2) == 1 && control) control->StopText(part.GetLink(ActionPartLink));
        break;
      case eCmdPlaySound: {
        TSoundInterface* sound = control ? control->GetSoundEngine() : nullptr;
        const std::filesystem::path file = part.GetPath(ActionPartPath);
        if (sound && sound->IsSoundPlayingByFile(file)) sound->StopSoundByFile(file);
        break;
      }
      case eCmdStartStopAction:
        if (part.GetInt(ActionPartInt) == 0) {
          TGAction* started = FindRunningAction(part.GetLink(ActionPartLink));
          if (started && started != this) started->Execute(true, context);
        }
        break;
      default:
        break;
    }
  }
}

void TGAction::SkipCutscene() {
  TGameControl* control = GetGameControl();
  TKestrovane* project = control ? control->GetGameData() : nullptr;
  if (!project) return;
  TObjectHandle game = project->GetGameObject();
  const TObjectHandle cutscene = game.GetLink(GameCutsceneAction);
  TSkipContext context;
  context.character = game.GetLink(GameCurrentCharacter);
  context.scene = game.GetLink(GameCurrentScene);

  TGAction* skipped = nullptr;
  if (!cutscene.IsEmpty()) {
    for (const auto& running : GetRunningActions()) {
      if (running->handle_ == cutscene) {
        skipped = running.get();
        break;
      }
    }
  }
  if (skipped) {
    KS_TRACE(kTraceActions, "Cutscene skipped: %s", skipped->Describe().c_str());
    skipped->Execute(true, &context);
    control->SkipCharacters();
    control->ScrollToPoint();
    // The scene's music changed silently during the skip; writing it again
    // with notification starts it.
    if (std::find(context.musicScenes.begin(), context.musicScenes.end(), context.scene) !=
        context.musicScenes.end()) {
      TObjectHandle scene = context.scene;
      const std::filesystem::path music = scene.GetPath(SceneBackgroundMusic);
      scene.SetPath(SceneBackgroundMusic, std::filesystem::path(), kWriteOnChange);
      scene.SetPath(SceneBackgroundMusic, music, kWriteNotifyOnChange);
    }
    control->ResetInteraction();
    control->ChangeCharacter(context.character, false, context.scene);
    skipped->suspended_ = false;
    // A scroll pending from before the skip would move the view at the next
    // menu switch, away from where the skipped cut-scene left it.
    if (THScene* scene = control->GetScene()) scene->SetScrollPosition(kNoPendingScroll);
  }
  game.ClearLink(GameCutsceneAction, true);
}
