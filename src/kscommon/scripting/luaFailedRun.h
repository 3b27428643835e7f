// What every way of running a script needs once the script fails: an error
// handler that adds a traceback, the text to report, and after a memory
// error a full collection.
//
// The traceback comes from the debug library's traceback as it was when the
// state was set up, reached without the globals: a script may replace
// debug.traceback or print, and an error path through its replacements
// would be the script's to break (a print that loops would hang it).
//
// A script that ran out of memory leaves what it built as garbage that the
// collector would give back only bit by bit; until then the next allocation
// anywhere in the program (a driver's, not only Lua's) may find no memory
// left. Collecting at once gives it back first. Other failures leave that to
// the collector's own pace: a handler that fails every frame would otherwise
// pay a full collection every frame.
#pragma once

#include <string>

struct lua_State;

// At set-up, after the standard libraries are open and before any script
// runs: keeps the error handler in the registry.
void KeepErrorHandler(lua_State* L);

// Pushes the kept handler and answers its stack index; pushes nothing and
// answers 0 (no handler) when none was kept. Allocates nothing, so it needs
// no protected call around it.
int PushErrorHandler(lua_State* L);

// After a protected call that failed with `status`, its error value still on
// the stack (it stays there): collects after a memory error that was no stop
// (the stop raises as one, see luaStopHook.h), itself protected, since a
// finaliser that runs in it may raise; answers the text to report.
std::string FinishFailedRun(lua_State* L, int status);
