// SIGTERM, SIGINT and SIGHUP as a request to end the run: the handler only
// counts the signal and wakes whoever waits for news of a request (both are
// safe in a signal handler); at the third request it ends the process
// itself, since whatever should have ended it by then is stuck. The main
// loop reads the request once per pass and treats it like the window being
// closed. Code that runs long without returning to the main loop (a script)
// reads it too, and can have a waiting window close taken as such a request.
// The end-of-run guard waits for the news on a thread of its own. SIGQUIT
// keeps its default action: it asks for a core dump, not for an end.
//
// A termination signal that is ignored when the handler is installed (nohup
// ignores SIGHUP, a non-interactive shell starts its background jobs with
// SIGINT ignored) is never given another action here: neither the handler,
// nor the default action when the handler is uninstalled. Whoever started
// the player meant it to leave the run alone.
#pragma once

#include <signal.h>

#include <chrono>
#include <optional>

namespace platform {

// The three signals.
sigset_t TerminationSignalSet();
// Installs the handler for those of the three signals that are not ignored,
// and unblocks them on the calling thread (and so on the threads it starts
// from now on): a program started with them blocked (by a launcher whose
// threads block them, say) would never see a request. Call it on the main
// thread, before other threads start. False when the system refused.
bool InstallTerminationHandler();
// Gives those of the three signals that are not ignored their default action
// back: the run is over (or a child process of the run begins), and a signal
// from now on ends the process as it ends any other. Safe in a signal
// handler and in the child of a fork.
void UninstallTerminationHandler();
// The exit status of a process that the end-of-run guard ends once its last
// steps are complete: 0 unless set, since the user asked for the end; a run
// whose start-up failed sets its own, which an end cut short reports too.
void SetForcedExitStatus(int status);

enum class TProcessEnd {
  // The end did what the run owes the user (config.ini is written): the
  // status is the forced one.
  kComplete,
  // The end was cut short, and the status says so as the signal's default
  // action would: 128 + the signal of the latest request (1 when only a
  // window close asked), unless a forced status was set.
  kCutShort,
};
// Ends the process at once (_exit), after removing the files that other
// threads leave unfinished (unfinishedFiles.h). Safe in a signal handler.
[[noreturn]] void EndProcessAtOnce(TProcessEnd end);
bool IsTerminationRequested();
// Called by the handler at each request once it is counted, on whatever
// thread took the signal: it must be async-signal-safe. Null for none.
void SetTerminationRequestCallback(void (*callback)());
// How often the user asked to end: each SIGTERM, SIGINT or SIGHUP, and a
// noted window close once (it stays queued, so it is seen again and again).
int TerminationRequestCount();
// Forgets earlier requests (tests).
void ClearTerminationRequest();
// A close of the window waits in the window system's queue until someone
// reads it, and while a script runs nobody does: this reads the queue
// (every event stays queued for the main loop) and turns a waiting quit
// into a termination request. Main thread only; nothing before SDL's
// events are started.
void NoteWindowCloseRequest();

// Blocks until there may be news: a request was made, WakeTerminationWaiter
// was called, or the deadline (none: no limit) passed. It may also return
// early, so a caller looks at what it waits for and waits again.
void WaitForTerminationNews(std::optional<std::chrono::steady_clock::time_point> deadline);
void WakeTerminationWaiter();

}  // namespace platform
