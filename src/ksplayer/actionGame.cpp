// The running-action list and the start of actions.
#include "ksplayer/actionGame.h"

#include "baselib/log.h"
#include "datastruct/kestrovane.h"
#include "ksplayer/actionEvth.h"
#include "ksplayer/traceFlags.h"
#include "kstables/tableIds.h"

namespace {
// Owned here, in start order (also the order of execution and saving).
TGAction::TRunningList& RunningActions() {
  // Built on the first call, so every user reaches the same list whatever the order of static
  // initialisation.
  static TGAction::TRunningList list;
  return list;
}
}  // namespace

TGAction::TGAction(const TObjectHandle& active, const TObjectHandle& action) : TSAction(active), dataObject_(action) {
  handle_.SetName(dataObject_.GetName());
}

// So removing an action from the list also removes its copy from ActiveActions.
TGAction::~TGAction() { handle_.Delete(); }

// Registers with the active copy for field changes; the destructor unregisters before the base
// destructor deletes that copy.
THAction::THAction(const TObjectHandle& active, const TObjectHandle& action) : TGAction(active, action) {
  handle_.AddEventHandler(this, kEventFieldChanged);
}

THAction::~THAction() { handle_.RemoveEventHandler(this); }

TGAction* TGAction::AddRunningAction(const TObjectHandle& action) {
  if (action.IsNull()) {
    if (IsTracing(kTraceActions))
      KS_LOG(LOG_WARNING, "Action not added because it is empty: \"%s\" (data id: %d)", action.GetName().CStr(),
             action.GetObjectId().GetObjectId());
    return nullptr;
  }
  // Only an entry not yet done blocks a start: a done entry with the same project action stays,
  // and a second entry joins it.
  for (const auto& running : RunningActions()) {
    if (!running->done_ && running->dataObject_ == action) {
      KS_TRACE(kTraceActions, "Action not added because it is already running: \"%s\" (data id: %d)",
               action.GetName().CStr(), action.GetObjectId().GetObjectId());
      return running.get();
    }
  }
  TKestrovane* project = action.GetOwner();
  if (!project) return nullptr;
  const TObjectHandle active = project->CreateActiveObject(eActiveActions, action);
  if (active.IsNull()) return nullptr;
  KS_TRACE(kTraceActions, "Action added: \"%s\" (active id: %d, data id: %d)", action.GetName().CStr(),
           active.GetObjectId().GetObjectId(), action.GetObjectId().GetObjectId());
  // std::list nodes do not move, so the returned pointer stays valid while the entry stays in the
  // list.
  RunningActions().push_back(std::make_unique<THAction>(active, action));
  return RunningActions().back().get();
}

void TGAction::DeleteAllRunningActions() {
  // Destructors may start actions; whatever they start goes too.
  for (int round = 0; round < 8 && !RunningActions().empty(); ++round) {
    // Swapping first means starts made by destructors land in the emptied global list, cleared
    // next round; after eight rounds the rest stays.
    TRunningList doomed;
    doomed.swap(RunningActions());
    doomed.clear();
  }
}

const TGAction::TRunningList& TGAction::GetRunningActions() { return RunningActions(); }
