// The error handler, the report and the collection after a failed run. The
// handler is a plain C function holding no C++ object: the traceback it
// calls may raise (out of memory), which unwinds with longjmp.
#include "kscommon/scripting/luaFailedRun.h"

#include <lua.hpp>

#include "baselib/log.h"
#include "kscommon/scripting/kesLua.h"
#include "kscommon/scripting/luaStopHook.h"

namespace {

// The registry key (its address) of the error handler.
constexpr char kErrorHandlerKey = 0;

void PushErrorHandlerKey(lua_State* L) { lua_pushlightuserdata(L, const_cast<char*>(&kErrorHandlerKey)); }

// The error value and a traceback from where it was raised. Upvalue 1 is
// the original debug.traceback. Lua never calls this for a memory error:
// that one comes back as "not enough memory" alone.
int AddTraceback(lua_State* L) {
  if (!lua_isfunction(L, lua_upvalueindex(1))) return 1;
  // The traceback gives a value that is no text back untouched.
  if (!lua_isstring(L, 1)) {
    lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    lua_replace(L, 1);
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushvalue(L, 1);
  // Level 2: past the traceback itself and this handler, so it starts
  // where the error was raised.
  lua_pushinteger(L, 2);
  lua_call(L, 2, 1);
  return 1;
}

int CollectEverything(lua_State* L) {
  lua_gc(L, LUA_GCCOLLECT, 0);
  return 0;
}

}  // namespace

void KeepErrorHandler(lua_State* L) {
  PushErrorHandlerKey(L);
  lua_getglobal(L, "debug");
  if (lua_istable(L, -1))
    lua_getfield(L, -1, "traceback");
  else
    lua_pushnil(L);
  lua_remove(L, -2);
  lua_pushcclosure(L, AddTraceback, 1);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

int PushErrorHandler(lua_State* L) {
  PushErrorHandlerKey(L);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_isfunction(L, -1)) return lua_gettop(L);
  lua_pop(L, 1);
  return 0;
}

std::string FinishFailedRun(lua_State* L, int status) {
  if (IsStopInEffect(L)) return kScriptStoppedText;
  if (status == LUA_ERRMEM && lua_cpcall(L, CollectEverything, nullptr) != 0) {
    LOG_ERR("The collection after a failed script failed: %s", LuaErrorText(L, -1).c_str());
    lua_pop(L, 1);
  }
  return LuaErrorText(L, -1);
}
