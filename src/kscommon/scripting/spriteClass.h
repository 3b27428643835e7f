// The script class of stand-alone sprite values: a full userdata owning one
// TSprite, made by the global createSprite, whose path and position scripts
// read and change. Nothing else consumes these values and they are not saved.
#pragma once

struct lua_State;
class TSprite;

// The registry name of the sprite metatable.
inline constexpr const char* kSpriteClassName = "Kestrovane.TSprite";

// Creates the sprite metatable with its functions and sets the global
// createSprite; the stack is left as it was.
void RegisterSpriteClass(lua_State* L);
// Pushes a new sprite value owning a copy of the sprite.
void LuaPushSpriteObject(lua_State* L, const TSprite& sprite);
// The sprite of the sprite value at the position (null when it holds none);
// raises Lua's argument error for anything else.
TSprite* LuaCheckSprite(lua_State* L, int index);
