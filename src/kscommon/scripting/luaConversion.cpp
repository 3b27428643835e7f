// Lua value conversion: readers, pushers and the detection of table shapes.
//
// Every reader checks a value's type before it indexes it, so a wrong value
// fails the read instead of raising Lua's indexing error past the caller's
// C++ objects; numbers become ints only through ClampToInt.
#include "kscommon/scripting/luaConversion.h"

#include <lua.hpp>

#include <cstring>

#include "baselib/clampToInt.h"
#include "baselib/sprite.h"
#include "baselib/textentry.h"
#include "kscommon/scripting/argValue.h"
#include "kscommon/scripting/objAccess.h"
#include "kscommon/scripting/objectClass.h"

namespace {

// A relative position names the slot as the stack is now; pushes below must
// not move it.
int Absolute(lua_State* L, int index) {
  // Only negative indices above LUA_REGISTRYINDEX are stack-relative. Pseudo-indices such as the
  // registry and globals lie at or below it and pass through unchanged. With 5 values on the
  // stack, -2 becomes 5 - 2 + 1 = 4.
  return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
}

// Pushes t[key] of the table at the absolute position.
void PushField(lua_State* L, int table, const char* key) {
  // The table index must already be absolute, because pushing the key shifts relative positions by
  // one. lua_gettable honours an __index metamethod, which may raise.
  lua_pushstring(L, key);
  lua_gettable(L, table);
}

bool HasField(lua_State* L, int table, const char* key) {
  PushField(L, table, key);
  // Only nil counts as absent: a field holding false is present.
  bool present = !lua_isnil(L, -1);
  lua_pop(L, 1);
  return present;
}

bool FieldIsString(lua_State* L, int table, const char* key) {
  PushField(L, table, key);
  bool isString = lua_type(L, -1) == LUA_TSTRING;
  lua_pop(L, 1);
  return isString;
}

// t[key] as a number truncated to an int (a value that is no number gives
// 0); false when the field is absent.
bool ReadIntField(lua_State* L, int table, const char* key, int& out) {
  PushField(L, table, key);
  bool present = !lua_isnil(L, -1);
  // lua_tonumber converts numeric strings, so x = "12" gives 12, while x = "a" or a table gives 0
  // and still reports present.
  if (present) out = ClampToInt(lua_tonumber(L, -1));
  lua_pop(L, 1);
  return present;
}

// t[key] when it is a number, truncated; otherwise the fallback.
int OptionalIntField(lua_State* L, int table, const char* key, int fallback) {
  PushField(L, table, key);
  // lua_isnumber also accepts numeric strings, so "7" gives 7. Anything else, absent included,
  // gives the fallback.
  int value = lua_isnumber(L, -1) ? ClampToInt(lua_tonumber(L, -1)) : fallback;
  lua_pop(L, 1);
  return value;
}

// t[key] with Lua's string conversion (numbers become their text, any other
// value an empty text); false when the field is absent.
bool ReadTextField(lua_State* L, int table, const char* key, TUtf8String& out) {
  PushField(L, table, key);
  bool present = !lua_isnil(L, -1);
  if (present) {
    size_t length = 0;
    // lua_isstring is true for strings and numbers. lua_tolstring turns a number slot into a
    // string in place, which is harmless here because the slot is popped. A present boolean or
    // table clears the output.
    const char* text = lua_isstring(L, -1) ? lua_tolstring(L, -1, &length) : nullptr;
    if (text)
      out.AssignRange(text, text + length);
    else
      out.Clear();
  }
  lua_pop(L, 1);
  return present;
}

// Walks t[1], t[2], ... until a nil element; read(element position) decides
// each element. Elements are fetched raw: an array needs no metamethods.
template <class Read>
bool ReadList(lua_State* L, int index, Read read) {
  int table = Absolute(L, index);
  if (!lua_istable(L, table)) return false;
  // No length is taken: the first nil ends the list. So {1, 2, nil, 4} reads two elements and
  // succeeds, and an empty table succeeds with nothing read.
  for (int i = 1;; ++i) {
    lua_rawgeti(L, table, i);
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      return true;
    }
    // The element is passed at its absolute slot, the top, so the reader can push further values
    // without losing track of it.
    bool ok = read(lua_gettop(L));
    // Popped before ok is checked, so a failed element also leaves the stack balanced.
    lua_pop(L, 1);
    if (!ok) return false;
  }
}

// Each element read into place by a record reader: a record kept in a local
// would be lost to an error raised by a metamethod of the element.
template <class T>
bool ReadEach(lua_State* L, int index, std::vector<T>& out, bool (*read)(lua_State*, int, T&)) {
  return ReadList(L, index, [&](int element) {
    // The record is built inside the vector, which the caller owns. A failed element is removed
    // again, while the elements before it stay.
    if (read(L, element, out.emplace_back())) return true;
    out.pop_back();
    return false;
  });
}

// t[key] = value on the table on top of the stack.
void SetIntField(lua_State* L, const char* key, int value) {
  // Before the push the table was on top, so after it the table is at -2.
  lua_pushinteger(L, value);
  lua_setfield(L, -2, key);
}

// A text table into its three parts: "sound" and "text" must be present.
bool ReadTextFields(lua_State* L, int index, TUtf8String& text, TUtf8String& sound, int& language) {
  int table = Absolute(L, index);
  if (!lua_istable(L, table)) return false;
  // "sound" is read before "text", and both must be non-nil, though any type is accepted. The text
  // parts may already be changed when this fails.
  if (!ReadTextField(L, table, "sound", sound) || !ReadTextField(L, table, "text", text)) return false;
  language = OptionalIntField(L, table, "language", -1);
  return true;
}

bool ReadTextEntry(lua_State* L, int index, TTextEntry& out) {
  return ReadTextFields(L, index, out.text, out.path, out.language);
}

void PushTextFields(lua_State* L, const TUtf8String& text, const TUtf8String& sound, int language) {
  lua_createtable(L, 0, 3);
  // An empty text leaves the key out, while "sound" and "language" are always set, even when the
  // sound is empty.
  if (text.HasText()) {
    lua_pushstring(L, text.CStr());
    lua_setfield(L, -2, "text");
  }
  const char* soundText = sound.CStr();
  LuaPushReplacing(L, soundText, std::strlen(soundText), '/', '\\');
  lua_setfield(L, -2, "sound");
  SetIntField(L, "language", language);
}

// An array of every element pushed by the record pusher.
template <class T>
void PushEach(lua_State* L, const std::vector<T>& list, void (*push)(lua_State*, const T&)) {
  // Presizes the array part for n elements and fills keys 1 to n without gaps.
  lua_createtable(L, static_cast<int>(list.size()), 0);
  int i = 0;
  for (const T& element : list) {
    push(L, element);
    lua_rawseti(L, -2, ++i);
  }
}

template <class T, class Push>
void PushList(lua_State* L, const std::vector<T>& list, Push push) {
  lua_createtable(L, static_cast<int>(list.size()), 0);
  int i = 0;
  for (const T& element : list) {
    // i counts every element, pushed or not, so a skipped element leaves a nil hole and later
    // elements keep their positions: {"a", "", "b"} gives t[1] = "a" and t[3] = "b".
    ++i;
    if (push(element)) lua_rawseti(L, -2, i);
  }
}

}  // namespace

bool LuaReadPoint(lua_State* L, int index, TPoint& out) {
  int table = Absolute(L, index);
  if (!lua_istable(L, table)) return false;
  // x is stored before y is tried, so a table with x but no y answers false with out.x already
  // changed.
  return ReadIntField(L, table, "x", out.x) && ReadIntField(L, table, "y", out.y);
}

bool LuaReadRect(lua_State* L, int index, TRect& out) {
  int table = Absolute(L, index);
  if (!lua_istable(L, table)) return false;
  return ReadIntField(L, table, "x", out.x) && ReadIntField(L, table, "y", out.y) &&
         ReadIntField(L, table, "width", out.width) && ReadIntField(L, table, "height", out.height);
}

bool LuaReadSprite(lua_State* L, int index, TSprite& out) {
  int table = Absolute(L, index);
  if (!lua_istable(L, table)) return false;
  TUtf8String& path = out.GetPath();
  // Reads straight into the sprite's own path, so a missing path fails before anything else is
  // touched.
  if (!ReadTextField(L, table, "path", path)) return false;
  TPoint position;
  PushField(L, table, "position");
  // A missing or non-table position leaves the default TPoint. A partly read position is used as
  // it is, because the result of the point read is not checked.
  if (lua_istable(L, -1)) LuaReadPoint(L, -1, position);
  lua_pop(L, 1);
  out.SetPosition(position, -1.0f);
  // Transparency, colour and pause each fall back to -1 when they are not numbers.
  int kind = OptionalIntField(L, table, "transparency", -1);
  int color = OptionalIntField(L, table, "transpcolor", -1);
  out.SetTransparency(kind, color);
  out.SetPause(OptionalIntField(L, table, "pause", -1));
  return true;
}

bool LuaReadText(lua_State* L, int index, TArgText& out) {
  return ReadTextFields(L, index, out.text, out.sound, out.language);
}

bool LuaReadIntList(lua_State* L, int index, std::vector<int>& out) {
  return ReadList(L, index, [&](int element) {
    // lua_type is strict: the numeric string "5" fails here, though OptionalIntField would accept
    // it.
    if (lua_type(L, element) != LUA_TNUMBER) return false;
    out.push_back(ClampToInt(lua_tonumber(L, element)));
    return true;
  });
}

bool LuaReadFloatList(lua_State* L, int index, std::vector<float>& out) {
  return ReadList(L, index, [&](int element) {
    if (lua_type(L, element) != LUA_TNUMBER) return false;
    // Narrowed from lua_Number to float, so precision beyond float is lost.
    out.push_back(static_cast<float>(lua_tonumber(L, element)));
    return true;
  });
}

bool LuaReadStringList(lua_State* L, int index, std::vector<TUtf8String>& out) {
  return ReadList(L, index, [&](int element) {
    if (lua_type(L, element) != LUA_TSTRING) return false;
    size_t length = 0;
    const char* text = lua_tolstring(L, element, &length);
    // Built from pointer and length, so embedded zero bytes are kept.
    out.emplace_back(text, text + length);
    return true;
  });
}

bool LuaReadPointList(lua_State* L, int index, std::vector<TPoint>& out) { return ReadEach(L, index, out, LuaReadPoint); }

bool LuaReadRectList(lua_State* L, int index, std::vector<TRect>& out) { return ReadEach(L, index, out, LuaReadRect); }

bool LuaReadSpriteList(lua_State* L, int index, std::vector<TSprite>& out) { return ReadEach(L, index, out, LuaReadSprite); }

bool LuaReadTextList(lua_State* L, int index, std::vector<TArgText>& out) { return ReadEach(L, index, out, LuaReadText); }

bool LuaReadTextEntryList(lua_State* L, int index, std::vector<TTextEntry>& out) { return ReadEach(L, index, out, ReadTextEntry); }

bool LuaReadObjectList(lua_State* L, int index, TObjectList& out) {
  return ReadList(L, index, [&](int element) {
    // An object value is copied as it is. Only when it is not one is a string tried as a path or
    // id.
    if (TObjectHandle* object = LuaTestObject(L, element)) {
      out.push_back(*object);
      return true;
    }
    if (lua_type(L, element) != LUA_TSTRING) return false;
    size_t length = 0;
    const char* text = lua_tolstring(L, element, &length);
    // The handle sits in the list before the lookup, for the same reason as in ReadEach, and is
    // removed if the lookup fails.
    TObjectHandle& found = out.emplace_back();
    if (FindObjectByPathOrId(std::string_view(text, length), found, true)) return true;
    out.pop_back();
    return false;
  });
}

void LuaPushPoint(lua_State* L, const TPoint& point) {
  lua_createtable(L, 0, 2);
  SetIntField(L, "x", point.x);
  SetIntField(L, "y", point.y);
}

void LuaPushRect(lua_State* L, const TRect& rect) {
  lua_createtable(L, 0, 4);
  SetIntField(L, "x", rect.x);
  SetIntField(L, "y", rect.y);
  SetIntField(L, "width", rect.width);
  SetIntField(L, "height", rect.height);
}

void LuaPushReplacing(lua_State* L, const char* text, size_t length, char from, char to) {
  luaL_Buffer buffer;
  luaL_buffinit(L, &buffer);
  // luaL_Buffer may keep pieces on the Lua stack, so nothing else is pushed between luaL_buffinit
  // and luaL_pushresult.
  for (size_t i = 0; i < length; ++i) luaL_addchar(&buffer, text[i] == from ? to : text[i]);
  luaL_pushresult(&buffer);
}

void LuaPushSlashPath(lua_State* L, const TUtf8String& path) {
  const char* text = path.CStr();
  LuaPushReplacing(L, text, std::strlen(text), '\\', '/');
}

void LuaPushSprite(lua_State* L, const TSprite& sprite) {
  lua_createtable(L, 0, 5);
  LuaPushSlashPath(L, sprite.GetPath());
  lua_setfield(L, -2, "path");
  LuaPushPoint(L, sprite.GetPosition());
  lua_setfield(L, -2, "position");
  // Fields are written as integers from the sprite's getters, so LuaReadSprite can read this table
  // back.
  SetIntField(L, "transparency", sprite.GetTransparency());
  SetIntField(L, "transpcolor", sprite.GetTransparencyColor());
  SetIntField(L, "pause", sprite.GetPause());
}

void LuaPushText(lua_State* L, const TArgText& text) { PushTextFields(L, text.text, text.sound, text.language); }

void LuaPushIntList(lua_State* L, const std::vector<int>& list) {
  PushList(L, list, [&](int element) {
    lua_pushinteger(L, element);
    return true;
  });
}

void LuaPushFloatList(lua_State* L, const std::vector<float>& list) {
  PushList(L, list, [&](float element) {
    lua_pushnumber(L, element);
    return true;
  });
}

void LuaPushPointList(lua_State* L, const std::vector<TPoint>& list) { PushEach(L, list, LuaPushPoint); }

void LuaPushRectList(lua_State* L, const std::vector<TRect>& list) { PushEach(L, list, LuaPushRect); }

void LuaPushStringList(lua_State* L, const std::vector<TUtf8String>& list) {
  PushList(L, list, [&](const TUtf8String& element) {
    // An empty string is skipped, which leaves its index nil (see PushList).
    if (!element.HasText()) return false;
    lua_pushstring(L, element.CStr());
    return true;
  });
}

void LuaPushSpriteList(lua_State* L, const std::vector<TSprite>& list) { PushEach(L, list, LuaPushSprite); }

void LuaPushTextList(lua_State* L, const std::vector<TArgText>& list) { PushEach(L, list, LuaPushText); }

void LuaPushTextEntryList(lua_State* L, const std::vector<TTextEntry>& list) {
  PushList(L, list, [&](const TTextEntry& element) {
    PushTextFields(L, element.text, element.path, element.language);
    return true;
  });
}

void LuaPushObjectList(lua_State* L, const TObjectList& list) { PushEach(L, list, LuaPushObject); }

void LuaPushObject(lua_State* L, const TObjectHandle& object) { LuaPushObjectHandle(L, object.Get()); }

bool HasPoint(lua_State* L, int index) {
  int table = Absolute(L, index);
  // Checks presence only: {x = "a", y = true} counts as a point.
  return HasField(L, table, "x") && HasField(L, table, "y");
}

bool HasRect(lua_State* L, int index) {
  int table = Absolute(L, index);
  // A rectangle is a point that also has width and height, which is why DetectTableKind tests
  // rectangles before points.
  return HasPoint(L, table) && HasField(L, table, "width") && HasField(L, table, "height");
}

bool HasSpritePath(lua_State* L, int index) { return FieldIsString(L, Absolute(L, index), "path"); }

bool HasText(lua_State* L, int index) { return FieldIsString(L, Absolute(L, index), "text"); }

int DetectTableKind(lua_State* L, int index) {
  int table = Absolute(L, index);
  if (!lua_istable(L, table)) return kArgAny;
  // The order decides overlapping shapes: a string path wins over x and y, and a rectangle over a
  // point. Text comes last, so a table with "text" and x, y is a point.
  if (HasSpritePath(L, table)) return kArgSprite;
  if (HasRect(L, table)) return kArgRect;
  if (HasPoint(L, table)) return kArgPoint;
  if (HasText(L, table)) return kArgText;
  // Only the first element, fetched raw, decides a list's kind. Later elements are not checked,
  // and an empty table answers kArgAny.
  lua_rawgeti(L, table, 1);
  int first = lua_gettop(L);
  int kind = kArgAny;
  switch (lua_type(L, first)) {
    // Numbers always give a float list, never an int list.
    case LUA_TNUMBER: kind = kArgFloatList; break;
    case LUA_TSTRING: kind = kArgStringList; break;
    // Any userdata counts as an object list here, whether or not it is an object value.
    case LUA_TUSERDATA: kind = kArgLinkList; break;
    case LUA_TTABLE:
      kind = HasSpritePath(L, first) ? kArgSpriteList
             : HasRect(L, first)     ? kArgRectList
             : HasPoint(L, first)    ? kArgPointList
             : HasText(L, first)     ? kArgTextList
                                     : kArgAny;
      break;
    default: break;
  }
  lua_pop(L, 1);
  return kind;
}
