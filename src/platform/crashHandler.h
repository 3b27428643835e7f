// The Linux stand-in for an unhandled-exception filter: a handler for the
// signals of a failing process (bad memory access, illegal instruction,
// arithmetic fault, abort) that runs on a stack of its own, so it still runs
// when the failure was a stack overflow. The caller's callback writes the
// report; afterwards the signal's default action ends the process as it
// would have without the handler.
#pragma once

#include <cstddef>

namespace platform {

// Runs on the failing thread, with the signal number and the faulting address
// (null when the signal was sent by another process). Only the failing thread
// runs it, and once: from its start the signals it covers have their default
// action, so a failure inside it, or on another thread meanwhile, ends the
// process at once.
using TCrashCallback = void (*)(int signalNumber, const void* faultAddress);

// Installs the callback for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT with
// an alternate stack for the calling thread; false when the system refused.
// Installing again replaces the callback.
bool InstallCrashHandler(TCrashCallback callback);

// "SIGSEGV" and so on; "signal" for one the handler does not cover.
const char* CrashSignalName(int signalNumber);

// Writes a crash report: the text, then "Backtrace:" and one line per frame of
// the calling thread. The file is created or replaced, never through a link,
// readable by the user only. Answers 0, or the errno of the failed step with
// `created` telling whether the file could be created at all. Usable inside
// the callback: nothing here allocates memory.
int WriteCrashReport(const char* path, const char* text, bool& created);

}  // namespace platform
