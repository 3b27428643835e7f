// What every way of running a script needs once the script fails: an error
// handler that adds a traceback, and a full collection afterwards.
//
// The traceback comes from the debug library's traceback as it was when the
// state was set up, reached without the globals: a script may replace
// debug.traceback or print, and an error path through its replacements
// would be the script's to break (a print that loops would hang it).
//
// A script that failed, above all for lack of memory, leaves what it built
// as garbage that the collector would give back only bit by bit; until then
// the next allocation anywhere in the program (a driver's, not only Lua's)
// may find no memory left. Collecting at once gives it back first.
#pragma once

struct lua_State;

// At set-up, after the standard libraries are open and before any script
// runs: keeps the error handler in the registry.
void KeepErrorHandler(lua_State* L);

// Pushes the kept handler and answers its stack index; pushes nothing and
// answers 0 (no handler) when none was kept. Allocates nothing, so it needs
// no protected call around it.
int PushErrorHandler(lua_State* L);

// After a failed protected call, with its error value still on the stack
// (it stays there): a full collection, itself protected, since a finaliser
// that runs in it may raise.
void CollectFailedRun(lua_State* L);
