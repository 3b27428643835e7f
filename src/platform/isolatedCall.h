// Running a piece of work in a child process, for libraries that parse
// outside bytes and may crash or hang on broken ones: a crash or an endless
// loop in the child becomes a failure the caller reports, and the program
// goes on. The child is a fork: it sees the caller's memory as it was, sends
// back its result bytes through a pipe and ends without running the
// program's exit handlers or writing out the program's buffered streams,
// however the work ends (a return, an exception, a signal, or exit(), which
// a library that gives up calls: such a work has failed). Both are the
// caller's: a static destructor that removes the run's temporary directory,
// bytes that the caller buffered for its own file. It must not use OpenGL,
// the log or anything that another thread may hold a lock on. It never
// outlives the calling process: it ends when that process ends, however it
// ends, and on a SIGTERM, SIGINT or SIGHUP of its own whatever handlers the
// caller installed (one that the caller ignores, it ignores too); it never
// runs those handlers, not even in the moment after the fork.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

enum class TIsolatedOutcome {
  eDone,        // the work answered true; output holds its bytes
  eFailed,      // the work answered false (output holds its bytes), threw or
                // ended the process itself (output empty)
  eCrashed,     // the child ended by a signal or without its result
  eTimedOut,    // the child was stopped after the time limit
  eNotStarted,  // no child process could be made
};

struct TIsolatedResult {
  TIsolatedOutcome outcome = TIsolatedOutcome::eNotStarted;
  int signal = 0;  // the signal that ended a crashed child, when there was one
  std::vector<uint8_t> output;
};

// Runs work(output) in a child process and waits at most timeoutMs for it:
// for its result and for its end alike (a child that closed its end of the
// pipe may still run). A child that has not ended by then is killed and
// reaped before this returns.
TIsolatedResult RunIsolated(const std::function<bool(std::vector<uint8_t>& output)>& work, int timeoutMs);

}  // namespace platform
