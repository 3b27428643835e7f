// TGAction: a running action. Starting a project action (an Actions object)
// creates its active copy in ActiveActions, which carries the whole
// execution state so a savegame keeps it, and appends a running action to
// the process-wide list, in start order. An action never runs twice at the
// same time: a second start answers the running one.
//
// The list operations the animations, scenes, objects and the game control
// need are declared here as they are built; execution of the action parts
// belongs to the action-part interpreter.
#pragma once

#include <list>
#include <memory>

#include "baselib/stopwatch.h"
#include "datastruct/objecthandle.h"
#include "kstables/action.h"

class TGAction : public TSAction {
 public:
  using TRunningList = std::list<std::unique_ptr<TGAction>>;

  TGAction() = default;
  // The active copy and the project action.
  TGAction(const TObjectHandle& active, const TObjectHandle& action);
  // Deletes the active copy from the project.
  virtual ~TGAction();
  TGAction(const TGAction&) = delete;
  TGAction& operator=(const TGAction&) = delete;

  // Starts the action; the running one when it already runs (not done);
  // null for an empty handle.
  static TGAction* AddRunningAction(const TObjectHandle& action);
  // Destroys every running action (game end).
  static void DeleteAllRunningActions();
  static const TRunningList& GetRunningActions();

  // The project action.
  TObjectHandle GetDataObject() const { return dataObject_; }
  const TObjectHandle& GetActiveObject() const { return handle_; }
  bool IsSuspended() const { return suspended_; }
  bool IsDone() const { return done_; }

 protected:
  bool suspended_ = false;
  bool done_ = false;
  bool executing_ = false;
  // The pause timer of a waiting part; runs from the start.
  TStopwatch timer_;
  TObjectHandle dataObject_;
};
