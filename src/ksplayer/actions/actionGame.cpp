// The running-action list: starting, stopping, the per-frame execution and
// removal, and the suspension around menu scenes.
#include "ksplayer/actions/actionGame.h"

#include <algorithm>

#include "baselib/log.h"
#include "datastruct/datagrp.h"
#include "datastruct/kestrovane.h"
#include "ksplayer/actions/actionEvth.h"
#include "ksplayer/gameControl.h"
#include "ksplayer/menuPause.h"
#include "ksplayer/traceFlags.h"
#include "kstables/gameXmlNames.h"
#include "kstables/tableIds.h"

using namespace xmlname;

namespace {

// Walks of ExecuteRunningActions under way; the list is not shortened
// while one holds a place in it (a frame update run from inside an action
// part, as a blocking scene fade does, would otherwise pull entries from
// under the outer walk).
int& WalksUnderWay() {
  static int walks = 0;
  return walks;
}

const char* NameOf(const TObjectHandle& object) { return object.GetName().CStr(); }
int IdOf(const TObjectHandle& object) { return object.GetObjectId().GetObjectId(); }

}  // namespace

void TSkipContext::AddMusicScene(const TObjectHandle& scene) {
  if (std::find(musicScenes.begin(), musicScenes.end(), scene) == musicScenes.end()) musicScenes.push_back(scene);
}

// In start order (also the order of execution and saving).
TGAction::TRunningList& TGAction::List() {
  static TRunningList list;
  return list;
}

TGAction::TGAction(const TObjectHandle& active, const TObjectHandle& action) : TSAction(active), dataObject_(action) {
  handle_.SetName(dataObject_.GetName());
}

TGAction::~TGAction() { handle_.Delete(); }

THAction::THAction(const TObjectHandle& active, const TObjectHandle& action) : TGAction(active, action) {
  handle_.AddEventHandler(this, kEventFieldChanged);
}

THAction::~THAction() { handle_.RemoveEventHandler(this); }

std::string TGAction::Describe() const {
  return "\"" + std::string(NameOf(handle_)) + "\" (active id: " + std::to_string(IdOf(handle_)) +
         ", data id: " + std::to_string(IdOf(dataObject_)) + ")";
}

TGAction* TGAction::FindRunningAction(const TObjectHandle& action) {
  for (const auto& running : List())
    if (!running->done_ && running->dataObject_ == action) return running.get();
  return nullptr;
}

TGAction* TGAction::AddRunningAction(const TObjectHandle& action) {
  if (action.IsNull()) {
    if (IsTracing(kTraceActions))
      KS_LOG(LOG_WARNING, "Action not added because it is empty: \"%s\" (data id: %d)", NameOf(action), IdOf(action));
    return nullptr;
  }
  if (TGAction* running = FindRunningAction(action)) {
    KS_TRACE(kTraceActions, "Action not added because it is already running: \"%s\" (data id: %d)", NameOf(action),
             IdOf(action));
    return running;
  }
  TKestrovane* project = action.GetOwner();
  if (!project) return nullptr;
  const TObjectHandle active = project->CreateActiveObject(eActiveActions, action);
  if (active.IsNull()) return nullptr;
  KS_TRACE(kTraceActions, "Action added: \"%s\" (active id: %d, data id: %d)", NameOf(action), IdOf(active),
           IdOf(action));
  List().push_back(std::make_unique<THAction>(active, action));
  return List().back().get();
}

void TGAction::ExecuteRunningActions() {
  TRunningList& list = List();
  ++WalksUnderWay();
  // The next element is taken after each call, so actions appended by a
  // part run in this walk too.
  for (auto it = list.begin(); it != list.end(); ++it) {
    TGameControl* control = GetGameControl();
    if (control && control->IsMoviePlaying()) break;
    (*it)->Execute(false, nullptr);
  }
  --WalksUnderWay();
}

void TGAction::RemoveFinishedActions() {
  if (WalksUnderWay() > 0) return;
  TRunningList finished;
  TRunningList& list = List();
  for (auto it = list.begin(); it != list.end();) {
    auto next = std::next(it);
    if ((*it)->done_ && !(*it)->executing_) finished.splice(finished.end(), list, it);
    it = next;
  }
  // Destroyed outside the list: a destructor may start actions.
  finished.clear();
}

void TGAction::DeleteRunningAction(const TObjectHandle& object, bool byDataObject) {
  for (const auto& running : List()) {
    if (running->done_) continue;
    const TObjectHandle& compared = byDataObject ? running->dataObject_ : running->handle_;
    if (!(compared == object)) continue;
    running->suspended_ = true;
    running->done_ = true;
    KS_TRACE(kTraceActions, "Action stopped: %s", running->Describe().c_str());
    // Stopped inside its cut-scene, it ends as an action ending there does;
    // one that is executing does so at the end of its call.
    if (!running->executing_) running->CloseUnterminatedCutscene();
    return;
  }
  KS_TRACE(kTraceActions, "Action was not stopped because it is not running: \"%s\" (data id: %d)", NameOf(object),
           IdOf(object));
}

void TGAction::DeleteAllRunningActions() {
  // Destructors may start actions; whatever they start goes too.
  for (int round = 0; round < 8 && !List().empty(); ++round) {
    TRunningList doomed;
    doomed.swap(List());
    doomed.clear();
  }
}

void TGAction::StopRunningActions() {
  KS_TRACE(kTraceActions, "The following actions are stopped because changing from scene to a menu:");
  for (const auto& running : List()) {
    if (running->done_) continue;
    running->suspended_ = true;
    KS_TRACE(kTraceActions, "%s", running->Describe().c_str());
  }
  KS_TRACE(kTraceActions, "---end of stopped actions---");
}

void TGAction::ContinueStoppedActions() {
  KS_TRACE(kTraceActions, "The following actions are continued because changing from menu to a scene:");
  for (const auto& running : List()) running->ContinueStoppedAction();
  KS_TRACE(kTraceActions, "---end of continued actions---");
}

void TGAction::ContinueStoppedAction() {
  if (!suspended_ || done_) return;
  suspended_ = false;
  KS_TRACE(kTraceActions, "%s", Describe().c_str());
  if (!handle_.GetBool(ActionTimerStarted)) return;
  // The time in the menu does not count for the pause.
  timer_.Shift(MenuPauseStopwatch().Elapsed());
  if (timer_.Elapsed() < 0) timer_.Restart();
}

const TGAction::TRunningList& TGAction::GetRunningActions() { return List(); }
