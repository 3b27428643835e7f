// TGAction: a running action. Starting a project action (an Actions object)
// creates its active copy in ActiveActions, which carries the whole
// execution state so a savegame keeps it, and appends a running action to
// the process-wide list, in start order. An action never runs twice at the
// same time: a second start answers the running one.
//
// The list is the order of execution, of menu suspension and continuation,
// of saving and of the console dump. It is only shortened by
// RemoveFinishedActions and DeleteAllRunningActions; everything else,
// Execute included, only sets flags, so the list can be appended to while it
// is walked. Execute (the action-part interpreter) lives in
// actionInterpreter.cpp, the savegame operations in actionSavegame.cpp and
// the console's views in actionInspection.cpp.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "baselib/stopwatch.h"
#include "datastruct/objecthandle.h"
#include "kstables/action.h"

// What a cut-scene skip collects while it runs an action to its cut-scene
// end at once: the character and scene to show when it is over, and the
// scenes whose music was changed silently on the way (each once).
struct TSkipContext {
  TObjectHandle character;
  TObjectHandle scene;
  TObjectList musicScenes;

  void AddMusicScene(const TObjectHandle& scene);
};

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
  // null for an empty handle. It first runs in the next (or the running)
  // pass of ExecuteRunningActions.
  static TGAction* AddRunningAction(const TObjectHandle& action);
  // Per frame: executes every running action in list order; stops as soon
  // as a movie plays. Actions started during the walk run in it.
  static void ExecuteRunningActions();
  // Per frame, not while a scene change fades: destroys the done actions.
  static void RemoveFinishedActions();
  // Stops the first running action (not done) whose project action
  // (byDataObject) or active copy is the object; it goes at the next removal.
  static void DeleteRunningAction(const TObjectHandle& object, bool byDataObject);
  // Destroys every running action (game end).
  static void DeleteAllRunningActions();
  // Around a menu scene: suspend every action, and continue them with the
  // time in the menu left out of their pauses.
  static void StopRunningActions();
  static void ContinueStoppedActions();
  void ContinueStoppedAction();
  // Savegames: write the pause times and choose what is saved; after a load,
  // rebuild the list from the loaded active copies.
  static void PrepareRunningActionsForSave();
  static void LoadActions();
  // Escape during a cut-scene: runs the cut-scene's action to its cut-scene
  // end at once.
  static void SkipCutscene();

  // The debug console: the dump, the active copies in list order, and
  // lookups by the active copy's name or 24-bit id (empty when none).
  static void DumpRunningActions(std::vector<std::string>& lines);
  static void ListRunningActions(TObjectList& out);
  static TObjectHandle FindRunningActionByName(const std::string& name);
  static TObjectHandle FindRunningActionByActiveId(int activeId);
  static const TRunningList& GetRunningActions();
  // The first running action (not done) of that project action; null when none.
  static TGAction* FindRunningAction(const TObjectHandle& action);

  // Executes the action parts from where the action stood (the interpreter).
  // skip runs a cut-scene to its end at once, collecting into the context.
  void Execute(bool skip, TSkipContext* context);

  // The project action.
  TObjectHandle GetDataObject() const { return dataObject_; }
  // The active copy.
  const TObjectHandle& GetActiveObject() const { return handle_; }
  bool IsSuspended() const { return suspended_; }
  // A part that showed a menu (which suspends every action, its own too)
  // lets its action go on.
  void ClearSuspended() { suspended_ = false; }
  bool IsDone() const { return done_; }
  bool IsExecuting() const { return executing_; }
  // Ends the action; it goes at the next removal. The autosave that is to
  // leave the action out marks it done for the save only (false afterwards).
  void SetDone(bool done = true) { done_ = done; }
  // The pause timer of the PAUSE part.
  TStopwatch& PauseTimer() { return timer_; }

 protected:
  bool suspended_ = false;
  bool done_ = false;
  bool executing_ = false;
  // The pause timer of a waiting part; runs from the start.
  TStopwatch timer_;
  TObjectHandle dataObject_;

 private:
  // The list, owned here.
  static TRunningList& List();
  // The project action's parts in their order, kept between calls while
  // they stay the same parts in the same order.
  const TObjectList& SortedParts();
  // Undoes what the cut-scene's parts before the current one left behind.
  void UndoCutscene(const TObjectList& parts, TSkipContext* context);
  // An action that ended inside its cut-scene gives back cursor and
  // interfaces.
  void CloseUnterminatedCutscene();
  // "name" (active id: n, data id: n), as every trace line names an action.
  std::string Describe() const;

  // Set during the undo pass, so actions that start each other cannot undo
  // in a circle.
  bool undoing_ = false;
  TObjectList parts_;
  // The order value of each part when the list was made.
  std::vector<int> partOrders_;
};
