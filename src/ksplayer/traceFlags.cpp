// The trace bits; all of the game runs on the main thread, the console too.
#include "ksplayer/traceFlags.h"

namespace {
int debugTraceFlags = 0;
}

int GetDebugTraceFlags() { return debugTraceFlags; }
void SetDebugTraceFlags(int flags) { debugTraceFlags = flags; }
