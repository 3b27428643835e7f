// SIGTERM and SIGINT as a request to end the run: the handler only sets a
// flag, which the main loop reads once per pass and treats like the window
// being closed. Code that runs long without returning to the main loop (a
// script) reads it too, and can have a waiting window close taken as such a
// request.
#pragma once

namespace platform {

// Installs the handler for both signals; false when the system refused.
bool InstallTerminationHandler();
bool IsTerminationRequested();
// Forgets an earlier request (tests).
void ClearTerminationRequest();
// A close of the window waits in the window system's queue until someone
// reads it, and while a script runs nobody does: this reads the queue
// (every event stays queued for the main loop) and turns a waiting quit
// into a termination request. Main thread only; nothing before SDL's
// events are started.
void NoteWindowCloseRequest();

}  // namespace platform
