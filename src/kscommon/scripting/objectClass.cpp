// The object class: registration, object values on the stack, the text
// form, the collector hook and the constructor of empty values.
#include "kscommon/scripting/objectClass.h"

#include <lua.hpp>

#include <new>

#include "datastruct/kestrovane.h"
#include "kscommon/scripting/kesLua.h"
#include "kscommon/scripting/objectMethods.h"

namespace {

// A new value holding the object (null: none). The value gets its metatable
// before it takes its reference, so a failed push holds nothing.
void PushObjectValue(lua_State* L, TKestrovaneObject* object) {
  void* memory = lua_newuserdata(L, sizeof(TObjectHandle));
  TObjectHandle* handle = new (memory) TObjectHandle();
  luaL_getmetatable(L, kObjectClassName);
  lua_setmetatable(L, -2);
  handle->Reset(object);
}

int ObjectToString(lua_State* L) {
  TObjectHandle* handle = LuaTestObject(L, 1);
  if (!handle) return luaL_typerror(L, 1, kObjectClassName);
  if (handle->IsNull()) {
    lua_pushliteral(L, "---Empty---");
    return 1;
  }
  const TObjectId& id = handle->GetObjectId();
  lua_pushfstring(L, "%s (%d,%d)", handle->GetName().CStr(), static_cast<int>(id.GetTableId()),
                  static_cast<int>(id.GetObjectId()));
  return 1;
}

int ObjectCollect(lua_State* L) {
  if (TObjectHandle* handle = LuaTestObject(L, 1)) handle->Reset();
  return 0;
}

// new(...) and a call of the methods table: a value that holds no object.
int ObjectNew(lua_State* L) {
  if (lua_gettop(L) > 0) lua_remove(L, 1);
  PushObjectValue(L, nullptr);
  return 1;
}

}  // namespace

void RegisterObjectClass(lua_State* L) {
  int top = lua_gettop(L);
  luaL_newmetatable(L, kObjectClassName);
  int metatable = lua_gettop(L);
  lua_newtable(L);
  int methods = lua_gettop(L);
  RegisterObjectMethods(L, methods, metatable);
  lua_pushcfunction(L, ObjectNew);
  lua_setfield(L, methods, "new");
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, ObjectNew);
  lua_setfield(L, -2, "__call");
  lua_setmetatable(L, methods);

  lua_pushvalue(L, methods);
  lua_setfield(L, metatable, "__metatable");
  lua_pushvalue(L, methods);
  lua_setfield(L, metatable, "__index");
  lua_pushcfunction(L, ObjectToString);
  lua_setfield(L, metatable, "__tostring");
  lua_pushcfunction(L, ObjectCollect);
  lua_setfield(L, metatable, "__gc");
  lua_settop(L, top);
}

void LuaPushObjectHandle(lua_State* L, TKestrovaneObject* object) {
  if (!object) {
    TKestrovane* project = GetScriptProject();
    if (project) object = project->GetEmptyObject().Get();
  }
  PushObjectValue(L, object);
}

TObjectHandle* LuaTestObject(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return nullptr;
  luaL_getmetatable(L, kObjectClassName);
  bool ours = lua_rawequal(L, -1, -2);
  lua_pop(L, 2);
  return ours ? static_cast<TObjectHandle*>(lua_touserdata(L, index)) : nullptr;
}

TObjectHandle* LuaCheckObject(lua_State* L, int index) {
  TObjectHandle* handle = LuaTestObject(L, index);
  if (!handle) luaL_typerror(L, index, kObjectClassName);
  lua_remove(L, 1);
  return handle;
}

bool LuaToObject(lua_State* L, TObjectHandle& out, int index) {
  TObjectHandle* handle = LuaTestObject(L, index);
  if (!handle) luaL_typerror(L, index, kObjectClassName);
  out = *handle;
  return true;
}
