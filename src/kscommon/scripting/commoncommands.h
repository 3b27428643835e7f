// The two commands of the scripting core that every host offers, registered
// by the Lua state itself while it is made: getObject finds a project object
// by object path or id text, getTime is a millisecond timer for scripts.
#pragma once

#include "kscommon/scripting/command.h"

struct lua_State;

extern const TCommandDefinition kCmdGetObject;
extern const TCommandDefinition kCmdGetTime;

// getObject, then getTime.
void RegisterCommonCommands(lua_State* L);
