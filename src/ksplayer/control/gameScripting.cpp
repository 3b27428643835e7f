// Opening and closing the game's script state. The state comes with the
// player's script commands: a game's scripts find them from its definition
// scripts on, also in a game that replaced another.
#include "ksplayer/control/gameScripting.h"

#include <lua.hpp>

#include "baselib/standardpaths.h"
#include "kscommon/scripting/kesLua.h"
#include "ksplayer/scripting/playercommands.h"

void OpenScriptState(TKestrovane& project) { RegisterPlayerCommands(project, TStandardPaths().GetConfigDir()); }

void CloseScriptState() { ShutdownPlayerCommands(); }

bool IsScriptRunning() {
  lua_State* L = GetLuaState();
  lua_Debug frame;
  return L && lua_getstack(L, 0, &frame) != 0;
}
