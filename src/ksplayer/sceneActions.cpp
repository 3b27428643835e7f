// The scene change's calls into the running actions.
#include "ksplayer/sceneActions.h"

#include "ksplayer/actionGame.h"

void StartAndExecuteAction(const TObjectHandle& action) {
  // Executing at once and suspending come with the action-part interpreter;
  // until then the action starts and runs from the next frame on.
  TGAction::AddRunningAction(action);
}

void SuspendRunningActions() {}

void ContinueSuspendedActions() {}
