// Lets a script that never ends be stopped. Scripts run on the main thread,
// so while one runs the main loop sees neither a termination signal nor the
// window being closed, and no frame is shown. A count hook looks at the
// termination request every so many instructions (and, far less often, has
// the window system's queue read for a close); once a termination is asked
// for, it raises a Lua error that unwinds the script, and every later
// instruction raises it again, so a script that catches the error in a loop
// ends too. An error handler of the script's own (xpcall) is not run for
// it: see luaXpcall.h. Scripts get no time limit: a long script runs as
// long as it likes while nobody asks the run to end.
#pragma once

struct lua_State;

// Installs the hook on a new state, in protected mode (it allocates); the
// state's coroutines inherit it.
void InstallStopHook(lua_State* L);
// Whether the hook stops what runs on L: it has raised its error there and
// raises it at every instruction from now on.
bool IsStopInEffect(lua_State* L);
