// The running actions as a scene change uses them: a scene's leaving and
// entering actions start and run their first parts at once, and a menu
// scene suspends the running actions until the playable scene returns.
#pragma once

#include "datastruct/objecthandle.h"

// Starts the action and, when it was started, executes it at once.
void StartAndExecuteAction(const TObjectHandle& action);
void SuspendRunningActions();
void ContinueSuspendedActions();
