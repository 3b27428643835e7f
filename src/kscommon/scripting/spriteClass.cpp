// Sprite values: creation, the text form, the collector hook and the six
// methods. Methods keep self at stack slot 1, so their arguments start at 2.
// Each is thin: the checks that may raise come first, and the C++ work that
// makes texts or sprites runs in helpers while no Lua function runs.
#include "kscommon/scripting/spriteClass.h"

#include <lua.hpp>

#include <filesystem>
#include <string>

#include "baselib/clampToInt.h"
#include "baselib/sprite.h"
#include "kscommon/scripting/luaConversion.h"

namespace {

// A value owns its sprite through this one pointer; null before the sprite
// is made and after the collector freed it.
TSprite** PushSpriteValue(lua_State* L) {
  TSprite** slot = static_cast<TSprite**>(lua_newuserdata(L, sizeof(TSprite*)));
  *slot = nullptr;
  luaL_getmetatable(L, kSpriteClassName);
  lua_setmetatable(L, -2);
  return slot;
}

// The sprite of self, or a shared empty one for a value that holds none.
const TSprite& SelfSprite(lua_State* L) {
  static const TSprite empty;
  const TSprite* sprite = LuaCheckSprite(L, 1);
  return sprite ? *sprite : empty;
}

TSprite* MakeSprite(const char* path, size_t length) {
  return new TSprite(std::filesystem::path(std::string(path, length)));
}

void StorePath(TSprite* sprite, const char* path, size_t length) { sprite->SetPath(TUtf8String(path, path + length)); }

int CreateSprite(lua_State* L) {
  size_t length = 0;
  const char* path = luaL_checklstring(L, 1, &length);
  TSprite** slot = PushSpriteValue(L);
  *slot = MakeSprite(path, length);
  return 1;
}

int SpriteToString(lua_State* L) {
  const TSprite& sprite = SelfSprite(L);
  if (sprite.IsPathEmpty()) {
    lua_pushliteral(L, "Sprite: Empty");
    return 1;
  }
  LuaPushSlashPath(L, sprite.GetPath());
  TPoint position = sprite.GetPosition();
  lua_pushfstring(L, "Sprite: path %s, width %d, height %d, pos (%d,%d)", lua_tostring(L, -1),
                  static_cast<int>(sprite.GetWidth()), static_cast<int>(sprite.GetHeight()),
                  static_cast<int>(position.x), static_cast<int>(position.y));
  return 1;
}

int SpriteCollect(lua_State* L) {
  TSprite** slot = static_cast<TSprite**>(luaL_checkudata(L, 1, kSpriteClassName));
  delete *slot;
  *slot = nullptr;
  return 0;
}

int SetPath(lua_State* L) {
  TSprite* sprite = LuaCheckSprite(L, 1);
  if (!sprite || lua_type(L, 2) != LUA_TSTRING) return 0;
  size_t length = 0;
  const char* path = lua_tolstring(L, 2, &length);
  StorePath(sprite, path, length);
  return 0;
}

int GetPath(lua_State* L) {
  LuaPushSlashPath(L, SelfSprite(L).GetPath());
  return 1;
}

int GetWidth(lua_State* L) {
  lua_pushinteger(L, SelfSprite(L).GetWidth());
  return 1;
}

int GetHeight(lua_State* L) {
  lua_pushinteger(L, SelfSprite(L).GetHeight());
  return 1;
}

// A missing field reads as 0.
int CoordinateField(lua_State* L, int table, const char* key) {
  lua_getfield(L, table, key);
  int value = ClampToInt(lua_tonumber(L, -1));
  lua_pop(L, 1);
  return value;
}

int SetPosition(lua_State* L) {
  TSprite* sprite = LuaCheckSprite(L, 1);
  if (!sprite || !lua_istable(L, 2)) return 0;
  TPoint position{CoordinateField(L, 2, "x"), CoordinateField(L, 2, "y")};
  sprite->SetPosition(position, -1.0f);
  return 0;
}

int GetPosition(lua_State* L) {
  LuaPushPoint(L, SelfSprite(L).GetPosition());
  return 1;
}

const luaL_Reg kSpriteFunctions[] = {
    {"__tostring", SpriteToString}, {"__gc", SpriteCollect},     {"setPath", SetPath},
    {"getPath", GetPath},           {"getWidth", GetWidth},      {"getHeight", GetHeight},
    {"setPosition", SetPosition},   {"getPosition", GetPosition}, {nullptr, nullptr},
};

}  // namespace

void RegisterSpriteClass(lua_State* L) {
  luaL_newmetatable(L, kSpriteClassName);
  lua_pushvalue(L, -1);
  lua_setfield(L, -2, "__index");
  luaL_register(L, nullptr, kSpriteFunctions);
  lua_pop(L, 1);
  lua_pushcfunction(L, CreateSprite);
  lua_setglobal(L, "createSprite");
}

void LuaPushSpriteObject(lua_State* L, const TSprite& sprite) {
  TSprite** slot = PushSpriteValue(L);
  *slot = new TSprite(sprite);
}

TSprite* LuaCheckSprite(lua_State* L, int index) {
  return *static_cast<TSprite**>(luaL_checkudata(L, index, kSpriteClassName));
}
