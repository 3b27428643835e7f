// The package.preload loaders.
#include "kscommon/scripting/luaPackages.h"

#include <lua.hpp>

#include "kscommon/scripting/luaModules.h"

// The C modules of LuaSocket, from Debian's lua-socket.
extern "C" int luaopen_socket_core(lua_State* L);
extern "C" int luaopen_mime_core(lua_State* L);

namespace {

// require(name) calls this with its arguments: the module's chunk runs with
// all of them and its one answer becomes the module.
int LoadEmbeddedModule(lua_State* L) {
  const auto* module = static_cast<const TEmbeddedLuaModule*>(lua_touserdata(L, lua_upvalueindex(1)));
  int arguments = lua_gettop(L);
  if (luaL_loadbuffer(L, reinterpret_cast<const char*>(module->source), module->size, module->chunkName) != 0)
    return lua_error(L);
  lua_insert(L, 1);
  lua_call(L, arguments, 1);
  return 1;
}

}  // namespace

void RegisterPackageLoaders(lua_State* L) {
  luaL_findtable(L, LUA_GLOBALSINDEX, "package.preload", 0);
  lua_pushcfunction(L, luaopen_socket_core);
  lua_setfield(L, -2, "socket.core");
  lua_pushcfunction(L, luaopen_mime_core);
  lua_setfield(L, -2, "mime.core");
  for (size_t i = 0; i < kEmbeddedLuaModuleCount; ++i) {
    const TEmbeddedLuaModule& module = kEmbeddedLuaModules[i];
    lua_pushlightuserdata(L, const_cast<TEmbeddedLuaModule*>(&module));
    lua_pushcclosure(L, LoadEmbeddedModule, 1);
    lua_setfield(L, -2, module.name);
  }
  lua_pop(L, 1);
}
