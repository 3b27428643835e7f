// The scripts' xpcall, which runs the script's error handler as Lua's own
// does, except for the error that stops a script once the run is asked to
// end. Lua raises that error inside the stop hook and keeps hooks off while
// the error handler runs, so a handler that loops or retries would run on
// where the hook can no longer stop it; for that error the handler is not
// called and xpcall hands the error back.
#pragma once

struct lua_State;

// Replaces the global xpcall; call after the base library is open.
void RegisterStopAwareXpcall(lua_State* L);
