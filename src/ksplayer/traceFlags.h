// The debug console's trace switches: one process-wide set of bits that the
// console's trace commands write and the running animations and actions
// read. Their trace messages are written, at message level, only while
// their bit is set.
#pragma once

#include "baselib/log.h"

enum TTraceFlag : int {
  kTraceAnimations = 1,
  kTraceActions = 2,
  // Switched by the console; nothing writes picture traces yet.
  kTracePictures = 4,
};

int GetDebugTraceFlags();
void SetDebugTraceFlags(int flags);
inline bool IsTracing(int flag) { return (GetDebugTraceFlags() & flag) != 0; }

// A message of the running animations or actions: written at level 3 while
// that trace is on.
#define KS_TRACE(flag, ...)                                        \
  do {                                                             \
    if (IsTracing(flag)) KS_LOG(LOG_MESSAGE, __VA_ARGS__);         \
  } while (false)
