// xpcall as Lua 5.1's base library has it, with the script's handler called
// through a C handler that first asks whether the stop is in effect. Plain C
// functions: a Lua error unwinds through them with longjmp.
#include "kscommon/scripting/luaXpcall.h"

#include <lua.hpp>

#include "kscommon/scripting/luaStopHook.h"

namespace {

// Lua calls an error handler with the error and takes one result.
int HandleUnlessStopped(lua_State* L) {
  if (IsStopInEffect(L)) return 1;
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

int StopAwareXpcall(lua_State* L) {
  luaL_checkany(L, 2);
  lua_settop(L, 2);
  // A handler that is no function stays as it is: Lua answers "error in
  // error handling" for it, as before.
  if (lua_isfunction(L, 2)) lua_pushcclosure(L, HandleUnlessStopped, 1);
  // The handler goes under the function to be called.
  lua_insert(L, 1);
  const int status = lua_pcall(L, 0, LUA_MULTRET, 1);
  lua_pushboolean(L, status == 0);
  lua_replace(L, 1);
  return lua_gettop(L);
}

}  // namespace

void RegisterStopAwareXpcall(lua_State* L) { lua_register(L, "xpcall", StopAwareXpcall); }
