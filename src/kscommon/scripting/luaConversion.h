// Lua value conversion: the fixed table shapes in which scripts and the engine
// exchange structured values. A point is {x=, y=}, a rectangle {x=, y=,
// width=, height=}, a sprite {path=, position=, transparency=, transpcolor=,
// pause=}, a text {text=, sound=, language=}; lists are arrays of these or of
// numbers, strings and objects. Readers take a table off the stack into a
// record, pushers put a record on the stack as a new table, and
// DetectTableKind tells which of these shapes a table of any shape has.
//
// Readers take any stack position (a relative one names the slot as the
// stack is at the call), answer true on success and leave the stack as they
// found it. They never raise an error of their own: a value of the wrong
// type, list elements included, fails the read, and a failed list read
// leaves the elements read so far in the output. Indexing a table may still
// run a script's metamethod, which may raise; so a caller keeps outputs that
// own memory outside the Lua call (or in a LuaNewBox) rather than in a local.
#pragma once

#include <cstddef>
#include <vector>

#include "baselib/geometry.h"
#include "baselib/utf8string.h"
#include "datastruct/objecthandle.h"

struct lua_State;
class TSprite;
struct TArgText;
struct TTextEntry;

bool LuaReadPoint(lua_State* L, int index, TPoint& out);
bool LuaReadRect(lua_State* L, int index, TRect& out);
// Reads over what the sprite holds: its other properties keep their values.
bool LuaReadSprite(lua_State* L, int index, TSprite& out);
bool LuaReadText(lua_State* L, int index, TArgText& out);
// Numbers only (numeric strings fail), truncated toward zero and held in the
// int range.
bool LuaReadIntList(lua_State* L, int index, std::vector<int>& out);
bool LuaReadFloatList(lua_State* L, int index, std::vector<float>& out);
// Strings only (numbers fail).
bool LuaReadStringList(lua_State* L, int index, std::vector<TUtf8String>& out);
bool LuaReadPointList(lua_State* L, int index, std::vector<TPoint>& out);
bool LuaReadRectList(lua_State* L, int index, std::vector<TRect>& out);
bool LuaReadSpriteList(lua_State* L, int index, std::vector<TSprite>& out);
bool LuaReadTextList(lua_State* L, int index, std::vector<TArgText>& out);
// The stored form of text lists (the sound path in `path`).
bool LuaReadTextEntryList(lua_State* L, int index, std::vector<TTextEntry>& out);
// Object values or texts naming objects by path or "(table,id)".
bool LuaReadObjectList(lua_State* L, int index, TObjectList& out);

void LuaPushPoint(lua_State* L, const TPoint& point);
void LuaPushRect(lua_State* L, const TRect& rect);
// The path with "/" separators.
void LuaPushSprite(lua_State* L, const TSprite& sprite);
// The sound path with "\" separators; an empty text leaves its key out.
void LuaPushText(lua_State* L, const TArgText& text);
void LuaPushIntList(lua_State* L, const std::vector<int>& list);
void LuaPushFloatList(lua_State* L, const std::vector<float>& list);
void LuaPushPointList(lua_State* L, const std::vector<TPoint>& list);
void LuaPushRectList(lua_State* L, const std::vector<TRect>& list);
// An empty string leaves a gap (nil) in the array.
void LuaPushStringList(lua_State* L, const std::vector<TUtf8String>& list);
void LuaPushSpriteList(lua_State* L, const std::vector<TSprite>& list);
void LuaPushTextList(lua_State* L, const std::vector<TArgText>& list);
void LuaPushTextEntryList(lua_State* L, const std::vector<TTextEntry>& list);
void LuaPushObjectList(lua_State* L, const TObjectList& list);
// An empty handle pushes the project's empty object.
void LuaPushObject(lua_State* L, const TObjectHandle& object);

// Pushes the bytes with every `from` turned into `to`, built in Lua's own
// buffer so nothing of ours is alive if the push fails.
void LuaPushReplacing(lua_State* L, const char* text, size_t length, char from, char to);
// A stored path text with "/" separators.
void LuaPushSlashPath(lua_State* L, const TUtf8String& path);

// The argument kind (see argValue.h) of the table at the position: sprite,
// rectangle, point, text, or by its first element a float, string, sprite,
// rectangle, point, text or object list; kArgAny for anything else.
int DetectTableKind(lua_State* L, int index);
// x and y present.
bool HasPoint(lua_State* L, int index);
// x, y, width and height present.
bool HasRect(lua_State* L, int index);
// "path" is a string.
bool HasSpritePath(lua_State* L, int index);
// "text" is a string.
bool HasText(lua_State* L, int index);
