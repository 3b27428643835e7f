// The methods of object values, shared between the units that define them.
// Each method is a closure whose first upvalue is the object metatable, so
// checking self costs one comparison.
#pragma once

struct lua_State;
class TKestrovaneObject;

// Sets the methods into the table at `methods`, each closing over the
// metatable at `metatable`.
void RegisterObjectMethods(lua_State* L, int methods, int metatable);

// Self of a method: the object at stack slot 1, which stays there, so the
// method's own arguments start at 2. A value holding no object answers
// the project's empty object. Anything else raises Lua's argument error
// ("calling 'm' on bad self (Kestrovane.TKestrovaneObject expected, got x)").
TKestrovaneObject* CheckObjectSelf(lua_State* L);

// setValue(fieldId, value), objectSetValue.cpp.
int ObjectSetValue(lua_State* L);
