// The script class of project data objects. Scripts see every data object as
// a full userdata holding one counted reference to it (a TObjectHandle), with
// a protected metatable whose methods read and write the object's fields by
// field id (objectMethods.cpp). Every push makes a new userdata; two values
// for the same object are not equal under ==.
#pragma once

#include "datastruct/objecthandle.h"

struct lua_State;

// The registry name of the object metatable.
inline constexpr const char* kObjectClassName = "Kestrovane.TKestrovaneObject";

// Builds the methods table, the object metatable and the methods table's own
// metatable (calling it makes an empty object value); the stack is left as
// it was.
void RegisterObjectClass(lua_State* L);

// Pushes a new object value; a null object pushes the project's empty object.
void LuaPushObjectHandle(lua_State* L, TKestrovaneObject* object);

// The handle inside the value at the position when it is an object value;
// null (and nothing raised) for anything else.
TObjectHandle* LuaTestObject(lua_State* L, int index);
// The handle inside the object value at the position; raises Lua's argument
// error ("Kestrovane.TKestrovaneObject expected, got ...") for anything
// else. Then removes stack slot 1, as methods drop their self.
TObjectHandle* LuaCheckObject(lua_State* L, int index);
// The same check (raising); out names the value's object, empty when it
// holds none. Slot 1 stays. Like every raising call, made while the caller
// holds nothing that needs a destructor but an empty out.
bool LuaToObject(lua_State* L, TObjectHandle& out, int index);
