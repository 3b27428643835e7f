// Script globals to ScriptVariables objects and back. Both directions go
// through a plain tree of records: the Lua side (run under lua_cpcall, since
// a memory error or a script's metamethod may raise) only fills or reads the
// tree, and the project side is plain C++. An error then unwinds through
// frames that own nothing but parts of the tree, which the caller owns.
#include "kscommon/scripting/scriptVariables.h"

#include <lua.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "baselib/log.h"
#include "baselib/utf8decode.h"
#include "datastruct/kestrovane.h"
#include "kscommon/scripting/kesLua.h"
#include "kstables/gameXmlNames.h"
#include "kstables/tableIds.h"

namespace {

// One entry: a global, or an entry of a saved table. A save reads the
// texts into the form the objects keep (TUtf8String), so writing the objects
// moves them in instead of copying them; a restore copies the objects' texts
// out (std::string), since the scripts it runs may change the objects.
template <class Text>
struct TVariableRecord {
  Text name;
  int keyType = kScriptString;
  int valueType = 0;
  Text value;
  std::vector<TVariableRecord> items;
};
using TSavedVariable = TVariableRecord<TUtf8String>;
using TScriptVariable = TVariableRecord<std::string>;

struct TSaveWalk {
  std::vector<TSavedVariable> globals;
  // The global whose tables are being walked, named by the depth warning,
  // which it gets once.
  const TUtf8String* global = nullptr;
  bool warned = false;
};

// Room for every text of a number below; the walk keeps its texts on the
// stack, where a Lua error's unwinding leaves nothing behind.
using TNumberBuffer = std::array<char, LUAI_MAXNUMBER2STR + 8>;

std::string_view IntegerText(int64_t number, TNumberBuffer& buffer) {
  const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number);
  return std::string_view(buffer.data(), static_cast<size_t>(written.ptr - buffer.data()));
}

// The key of a number: its integer part, held inside the 64-bit range.
std::string_view NumberKeyText(lua_Number number, TNumberBuffer& buffer) {
  constexpr double kLimit = 9.2e18;
  double whole = std::trunc(number);
  if (!(whole > -kLimit)) whole = -kLimit;
  if (!(whole < kLimit)) whole = kLimit;
  return IntegerText(static_cast<int64_t>(whole), buffer);
}

// Lua's own text of a number, LUA_NUMBER_FMT ("%.14g"), without printf's
// cost, which a saved table of many numbers multiplies: a whole number of
// at most 14 digits is its digits, and to_chars writes any other finite
// number as printf does with the same precision. printf still spells
// infinities and NaN.
std::string_view NumberText(lua_Number number, TNumberBuffer& buffer) {
  constexpr int kDigits = 14;
  constexpr double kFirstWithExponent = 1e14;
  if (number == std::trunc(number) && std::fabs(number) < kFirstWithExponent && !(number == 0 && std::signbit(number)))
    return IntegerText(static_cast<int64_t>(number), buffer);
  if (!std::isfinite(number)) {
    const int length = std::snprintf(buffer.data(), buffer.size(), LUA_NUMBER_FMT, number);
    return std::string_view(buffer.data(), static_cast<size_t>(std::max(length, 0)));
  }
  const auto written =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), number, std::chars_format::general, kDigits);
  return std::string_view(buffer.data(), static_cast<size_t>(written.ptr - buffer.data()));
}

int ReadTemporaryField(lua_State* L) {
  lua_getfield(L, 1, "_temporary_");
  return 1;
}

// Whether the table's "_temporary_" is not nil, read as a script would read
// it (through __index). A read that raises (a table guarded against unknown
// fields) finds no such field.
bool IsTemporaryTable(lua_State* L, int index) {
  lua_pushcfunction(L, ReadTemporaryField);
  lua_pushvalue(L, index);
  bool temporary = false;
  if (lua_pcall(L, 1, 1, 0) == 0) temporary = !lua_isnil(L, -1);
  lua_pop(L, 1);
  return temporary;
}

bool IsSavedValueType(int type) {
  return type == LUA_TBOOLEAN || type == LUA_TNUMBER || type == LUA_TSTRING || type == LUA_TTABLE;
}

void TraverseTable(lua_State* L, int index, int level, std::vector<TSavedVariable>& out, TSaveWalk& walk);

// The entry with its key at -2 and its value at -1 of a table of that level
// (0: the globals). Leaves the stack as it found it. Texts are stored as
// every object text is: up to their first NUL.
void StoreEntry(lua_State* L, int level, std::vector<TSavedVariable>& out, TSaveWalk& walk) {
  const int keyType = lua_type(L, -2);
  const int valueType = lua_type(L, -1);
  if ((keyType != LUA_TSTRING && keyType != LUA_TNUMBER) || !IsSavedValueType(valueType)) return;

  TNumberBuffer number;
  std::string_view key;
  if (keyType == LUA_TSTRING) {
    size_t length = 0;
    const char* bytes = lua_tolstring(L, -2, &length);
    key = std::string_view(bytes, length);
  } else {
    key = NumberKeyText(lua_tonumber(L, -2), number);
  }
  // Built-ins are known by all the key's bytes.
  if (level == 0 && IsBuiltinGlobal(std::string(key))) return;

  TSavedVariable& entry = out.emplace_back();
  entry.keyType = keyType;
  entry.valueType = valueType;
  entry.name.AssignWx(key);
  switch (valueType) {
    case LUA_TBOOLEAN: entry.value.Assign(lua_toboolean(L, -1) ? "true" : "false"); break;
    case LUA_TNUMBER: entry.value.AssignWx(NumberText(lua_tonumber(L, -1), number)); break;
    case LUA_TSTRING: {
      size_t length = 0;
      const char* text = lua_tolstring(L, -1, &length);
      // The stored text is UTF-8; bytes that are not stay out.
      if (IsValidUtf8(std::string_view(text, length))) entry.value.AssignWx(std::string_view(text, length));
      break;
    }
    default: {
      const int table = lua_gettop(L);
      if (IsTemporaryTable(L, table)) {
        out.pop_back();
        return;
      }
      if (level == 0) {
        walk.global = &entry.name;
        walk.warned = false;
      }
      if (level + 1 < kScriptVariableNestingLimit) {
        TraverseTable(L, table, level + 1, entry.items, walk);
      } else if (!walk.warned) {
        walk.warned = true;
        // Reported under the name of the table walk, whichever entry met it.
        ::Log::Write(
            LOG_WARNING, __FILE__, __LINE__, "TraverseTable",
            "The whole lua table '%s' was not saved because there are more than 10 nested levels. Either fix "
            "possible cyclic reference or use '_temporary_' field to avoid table being stored in savegames.",
            walk.global ? walk.global->CStr() : entry.name.CStr());
      }
      break;
    }
  }
}

// One entry per key of the table at the index (LUA_GLOBALSINDEX for the
// globals, level 0), in the order the iteration gives.
void TraverseTable(lua_State* L, int index, int level, std::vector<TSavedVariable>& out, TSaveWalk& walk) {
  // Key, value, the copy and the temporary read: a level needs four slots.
  if (!lua_checkstack(L, 4)) return;
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    StoreEntry(L, level, out, walk);
    lua_pop(L, 1);
  }
}

int WalkGlobals(lua_State* L) {
  auto* walk = static_cast<TSaveWalk*>(lua_touserdata(L, 1));
  lua_pop(L, 1);
  TraverseTable(L, LUA_GLOBALSINDEX, 0, walk->globals, *walk);
  return 0;
}

// The records' texts are moved into the objects.
void WriteVariables(TKestrovane& project, const TObjectHandle& parent, std::vector<TSavedVariable>& variables) {
  using namespace xmlname;
  const bool global = parent.IsEmpty();
  for (TSavedVariable& variable : variables) {
    TObjectHandle object = global ? project.CreateObject(eScriptVariables, TObjectHandle(), -1)
                                  : project.CreateObject(eScriptVariables, parent, ScriptVariableItems);
    if (object.IsEmpty()) return;
    object.SetName(std::move(variable.name));
    object.SetInt(ScriptVariableKeyType, variable.keyType, kWriteNotifyOnChange);
    object.SetInt(ScriptVariableValueType, variable.valueType, kWriteNotifyOnChange);
    object.SetBool(ScriptVariableIsGlobalVar, global, kWriteNotifyOnChange);
    if (variable.valueType == kScriptTable)
      WriteVariables(project, object, variable.items);
    else
      object.SetStringUtf8(ScriptVariableValue, std::move(variable.value), kWriteNotifyOnChange);
  }
}

// Reads an object and (for a table, down to the nesting limit) its items.
// Each object is read once: a damaged savegame whose items link back to an
// object already read neither loops nor multiplies.
void ReadVariable(const TObjectHandle& object, int level, TScriptVariable& out,
                  std::unordered_set<TKestrovaneObject*>& seen) {
  using namespace xmlname;
  // The key's bytes as they were saved: a key that is no valid UTF-8 keeps
  // its own name instead of turning into the empty one.
  out.name = object.GetName().CStr();
  out.keyType = object.GetInt(ScriptVariableKeyType);
  out.valueType = object.GetInt(ScriptVariableValueType);
  out.value = object.GetString(ScriptVariableValue);
  if (out.valueType != kScriptTable || level >= kScriptVariableNestingLimit) return;
  TObjectList items;
  object.GetLinks(ScriptVariableItems, 0, items);
  for (const TObjectHandle& item : items)
    if (!item.IsNull() && seen.insert(item.Get()).second) ReadVariable(item, level + 1, out.items.emplace_back(), seen);
}

bool PushValue(lua_State* L, const TScriptVariable& variable);

// Lua's own conversion of a text to a number, without its cost for the
// texts a save writes: a text that from_chars reads whole, strtod (which
// Lua uses) reads the same, in the C locale the player keeps; any other
// text (hexadecimal, blanks, a "+") goes through Lua. Lua would make each
// text a string of the state first, and convert it twice.
bool TextToNumber(lua_State* L, const std::string& text, lua_Number& number) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  if (error == std::errc() && stop == end) return true;
  lua_pushlstring(L, text.data(), text.size());
  const bool converts = lua_isnumber(L, -1) != 0;
  if (converts) number = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return converts;
}

// The key of a table entry; false (nothing pushed) when it does not convert.
bool PushKey(lua_State* L, const TScriptVariable& variable) {
  if (variable.keyType == kScriptString) {
    lua_pushlstring(L, variable.name.data(), variable.name.size());
    return true;
  }
  lua_Number number = 0;
  // NaN is no table key (setting it raises).
  if (variable.keyType != kScriptNumber || !TextToNumber(L, variable.name, number) || std::isnan(number)) return false;
  lua_pushnumber(L, number);
  return true;
}

// RestoreLuaTable: a new table with one entry per item that converts.
void RestoreLuaTable(lua_State* L, const std::vector<TScriptVariable>& items) {
  lua_newtable(L);
  if (!lua_checkstack(L, 4)) return;
  for (const TScriptVariable& item : items) {
    if (!PushKey(L, item)) continue;
    if (!PushValue(L, item)) {
      lua_pop(L, 1);
      continue;
    }
    // The table is new: a plain write is what a script's write would do.
    lua_rawset(L, -3);
  }
}

// The value of the variable; false (nothing pushed) when it does not convert.
bool PushValue(lua_State* L, const TScriptVariable& variable) {
  switch (variable.valueType) {
    case kScriptBoolean: lua_pushboolean(L, variable.value == "true"); return true;
    case kScriptNumber: {
      lua_Number number = 0;
      if (!TextToNumber(L, variable.value, number)) return false;
      lua_pushnumber(L, number);
      return true;
    }
    case kScriptString: lua_pushlstring(L, variable.value.data(), variable.value.size()); return true;
    case kScriptTable: RestoreLuaTable(L, variable.items); return true;
    default: return false;
  }
}

// Sets global argument 2 to argument 1 the way a script's assignment does,
// so a script that guards its globals sees the write.
int SetGlobalFromArguments(lua_State* L) {
  lua_settop(L, 2);
  lua_insert(L, 1);
  lua_settable(L, LUA_GLOBALSINDEX);
  return 0;
}

int RestoreGlobals(lua_State* L) {
  const auto* globals = static_cast<const std::vector<TScriptVariable>*>(lua_touserdata(L, 1));
  lua_pop(L, 1);
  for (const TScriptVariable& global : *globals) {
    lua_pushcfunction(L, SetGlobalFromArguments);
    if (!PushValue(L, global)) {
      lua_pop(L, 1);
      continue;
    }
    lua_pushlstring(L, global.name.data(), global.name.size());
    // One guarded global that refuses the write costs only itself.
    if (lua_pcall(L, 2, 0, 0) != 0) {
      LOG_WARN("The script variable '%s' could not be restored: %s", global.name.c_str(), LuaErrorText(L, -1).c_str());
      lua_pop(L, 1);
    }
  }
  return 0;
}

}  // namespace

void SaveScriptVariables(TKestrovane& project) {
  project.ClearTable(eScriptVariables);
  lua_State* L = GetLuaState();
  if (!L) return;
  TSaveWalk walk;
  const int top = lua_gettop(L);
  if (lua_cpcall(L, WalkGlobals, &walk) != 0)
    LOG_ERR("The script variables could not be read: %s", LuaErrorText(L, -1).c_str());
  lua_settop(L, top);
  WriteVariables(project, TObjectHandle(), walk.globals);
}

void RestoreScriptVariables(TKestrovane& project) {
  TObjectList objects;
  project.GetTableObjects(eScriptVariables, &objects, false);
  std::vector<TScriptVariable> globals;
  std::unordered_set<TKestrovaneObject*> seen;
  seen.reserve(objects.size());
  for (const TObjectHandle& object : objects) {
    if (object.IsNull() || !object.GetBool(xmlname::ScriptVariableIsGlobalVar)) continue;
    // A script may make a global of any name (_G["a b"], _G[1]), and gets it
    // back; but a savegame never replaces one the state was set up with
    // (print, dofile, the commands).
    if (IsBuiltinGlobal(object.GetName().CStr()) || !seen.insert(object.Get()).second) continue;
    ReadVariable(object, 1, globals.emplace_back(), seen);
  }
  lua_State* L = GetLuaState();
  if (L && !globals.empty()) {
    const int top = lua_gettop(L);
    if (lua_cpcall(L, RestoreGlobals, &globals) != 0)
      LOG_ERR("The script variables could not be restored: %s", LuaErrorText(L, -1).c_str());
    lua_settop(L, top);
  }
  project.ClearTable(eScriptVariables);
}
