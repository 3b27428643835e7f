// Scratch values owned by the Lua state. Lua 5.1 is built as C: an error
// unwinds with longjmp and skips the destructors of C++ objects in the frames
// it leaves. A function that must keep a value owning memory (a list, a
// sprite) alive across Lua calls that may raise puts it in a box instead of
// a local: the box is a userdata on the stack whose __gc runs the
// destructor, so the collector frees it whichever way the call ends.
#pragma once

#include <lua.hpp>

#include <new>

namespace luabox {

template <class T>
int Destroy(lua_State* L) {
  static_cast<T*>(lua_touserdata(L, 1))->~T();
  return 0;
}

// The metatable of boxes of T, made on first use; keyed by an address of
// this instantiation so no name can clash.
template <class T>
void PushMetatable(lua_State* L) {
  static const char key = 0;
  lua_pushlightuserdata(L, const_cast<char*>(&key));
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (!lua_isnil(L, -1)) return;
  lua_pop(L, 1);
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, Destroy<T>);
  lua_setfield(L, -2, "__gc");
  lua_pushlightuserdata(L, const_cast<char*>(&key));
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

}  // namespace luabox

// Pushes a box holding a default T and answers the T. Everything that can
// fail happens before the T exists, and once it exists the collector owns it.
template <class T>
T* LuaNewBox(lua_State* L) {
  luabox::PushMetatable<T>(L);
  void* memory = lua_newuserdata(L, sizeof(T));
  T* value = new (memory) T();
  lua_insert(L, -2);
  lua_setmetatable(L, -2);
  return value;
}
