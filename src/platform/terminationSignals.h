// SIGTERM and SIGINT as a request to end the run: the handler only sets a
// flag, which the main loop reads once per pass and treats like the window
// being closed.
#pragma once

namespace platform {

// Installs the handler for both signals; false when the system refused.
bool InstallTerminationHandler();
bool IsTerminationRequested();
// Forgets an earlier request (tests).
void ClearTerminationRequest();

}  // namespace platform
