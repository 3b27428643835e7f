// The argument parser of script commands. Lua 5.1 is built as C here: an
// error raised while a value is read unwinds with longjmp past our frames.
// So the functions that call into Lua hold no C++ object with a destructor
// of its own: values are read straight into the parser's members, and lists,
// sprites and texts into scratch boxes that Lua collects (luaBox.h).
#include "kscommon/scripting/argumentParser.h"

#include <lua.hpp>

#include <iterator>

#include "baselib/clampToInt.h"
#include "baselib/log.h"
#include "baselib/sprite.h"
#include "kscommon/scripting/argumentSyntax.h"
#include "kscommon/scripting/luaBox.h"
#include "kscommon/scripting/luaConversion.h"
#include "kscommon/scripting/objectClass.h"

namespace {

// Source tag for every message that ParseArguments and ReadFlags log, so a bad flag is reported as
// coming from the parse.
constexpr const char* kParseFunction = "TArgParser::ParseArguments";
// FindFlagArgument treats a name of this length or less as a short name, which must resolve
// through the syntax. A longer name is looked up as a long name directly, matching the limit that
// TArgSyntax::AddFlag puts on short names.
constexpr size_t kMaxShortFlagName = 3;

// Reads into a scratch T boxed on the stack, hands it to store on success
// and drops the box.
template <class T, class Read, class Store>
bool ReadBoxed(lua_State* L, int index, Read read, Store store) {
  // The box is pushed onto the Lua stack and owned by Lua, so a Lua error raised inside read still
  // leaves it for the collector. Because a push shifts relative positions, index must already be
  // absolute, which ReadValue ensures.
  T* scratch = LuaNewBox<T>(L);
  const bool done = read(L, index, *scratch);
  if (done) store(*scratch);
  // Pops the box pushed above, so the stack height is the same as on entry.
  lua_pop(L, 1);
  return done;
}

// With kArgAny the table's own shape, from DetectTableKind, picks the kind; any other kind reads
// the table only as that kind.
bool ReadTable(lua_State* L, TArgValue& value, int kind, int index) {
  if (kind == kArgAny) {
    kind = DetectTableKind(L, index);
    // A table of no known shape is no value at all, and no error.
    if (kind == kArgAny) {
      value.Clear();
      return true;
    }
  }
  switch (kind) {
    case kArgPoint: {
      TPoint point;
      if (!LuaReadPoint(L, index, point)) return false;
      value.SetPoint(point);
      return true;
    }
    case kArgRect: {
      TRect rect;
      if (!LuaReadRect(L, index, rect)) return false;
      value.SetRect(rect);
      return true;
    }
    // Sprites, texts and lists are read into Lua-owned boxes rather than locals, so an error
    // partway through a read leaves no C++ object behind.
    case kArgSprite:
      return ReadBoxed<TSprite>(L, index, LuaReadSprite, [&](const TSprite& sprite) { value.SetSprite(sprite); });
    case kArgText:
      return ReadBoxed<TArgText>(L, index, LuaReadText, [&](const TArgText& text) { value.SetText(text); });
    case kArgIntList:
      return ReadBoxed<std::vector<int>>(L, index, LuaReadIntList,
                                         [&](const std::vector<int>& list) { value.SetIntList(list); });
    case kArgFloatList:
      return ReadBoxed<std::vector<float>>(L, index, LuaReadFloatList,
                                           [&](const std::vector<float>& list) { value.SetFloatList(list); });
    case kArgPointList:
      return ReadBoxed<std::vector<TPoint>>(L, index, LuaReadPointList,
                                            [&](const std::vector<TPoint>& list) { value.SetPointList(list); });
    case kArgRectList:
      return ReadBoxed<std::vector<TRect>>(L, index, LuaReadRectList,
                                           [&](const std::vector<TRect>& list) { value.SetRectList(list); });
    case kArgStringList:
      return ReadBoxed<std::vector<TUtf8String>>(
          L, index, LuaReadStringList, [&](const std::vector<TUtf8String>& list) { value.SetStringList(list); });
    // Kept as written: the command decides what a prefix means in a list.
    case kArgPathList:
      return ReadBoxed<std::vector<TUtf8String>>(
          L, index, LuaReadStringList, [&](const std::vector<TUtf8String>& list) { value.SetPathList(list); });
    case kArgSpriteList:
      return ReadBoxed<std::vector<TSprite>>(L, index, LuaReadSpriteList,
                                             [&](const std::vector<TSprite>& list) { value.SetSpriteList(list); });
    case kArgLinkList:
      return ReadBoxed<TObjectList>(L, index, LuaReadObjectList,
                                    [&](const TObjectList& list) { value.SetLinkList(list); });
    case kArgTextList:
      return ReadBoxed<std::vector<TArgText>>(L, index, LuaReadTextList,
                                              [&](const std::vector<TArgText>& list) { value.SetTextList(list); });
    // A kind with no table form, such as kArgBool or kArgString, rejects a table.
    default: return false;
  }
}

// Only reached for a value of type string, so lua_tolstring hands back its bytes without
// converting the slot. The length keeps embedded zero bytes in the copy.
bool ReadString(lua_State* L, TArgValue& value, int kind, int index) {
  size_t length = 0;
  const char* text = lua_tolstring(L, index, &length);
  switch (kind) {
    case kArgString:
    case kArgAny: value.SetString(std::string(text, length)); return true;
    case kArgPath: value.SetPath(std::string(text, length)); return true;
    case kArgLink:
      // An object path, an id text, or "" for no object.
      value.SetString(std::string(text, length));
      // The text is stored first and ToLink turns it into a link in place. A false result makes
      // the argument a type error in ParseArguments.
      return value.ToLink();
    default: return false;
  }
}

}  // namespace

// Only presence counts: {flags=false} is a flags table, {flags=nil} is not.
bool IsFlagsTable(lua_State* L, int index) {
  if (!lua_istable(L, index)) return false;
  lua_getfield(L, index, "flags");
  const bool hasFlags = !lua_isnil(L, -1);
  lua_pop(L, 1);
  return hasFlags;
}

bool TArgParser::ReadValue(lua_State* L, TArgValue& value, int kind, int index) {
  // Scratch boxes go on the stack: a relative position would move.
  if (index < 0) index = lua_gettop(L) + index + 1;
  switch (lua_type(L, index)) {
    case LUA_TBOOLEAN:
      if (kind != kArgBool && kind != kArgAny) return false;
      value.SetBool(lua_toboolean(L, index) != 0);
      return true;
    // A number is never read as a string or an object.
    case LUA_TNUMBER:
      // An explicit int kind converts the number; kArgAny keeps every number as a float, so an
      // untyped 3 is stored as 3.0.
      if (kind == kArgInt) {
        value.SetInt(ClampToInt(lua_tonumber(L, index)));
        return true;
      }
      if (kind != kArgFloat && kind != kArgAny) return false;
      value.SetFloat(lua_tonumber(L, index));
      return true;
    // Nor a string as a number.
    case LUA_TSTRING: return ReadString(L, value, kind, index);
    case LUA_TTABLE: return ReadTable(L, value, kind, index);
    case LUA_TUSERDATA:
      if (kind != kArgLink && kind != kArgAny) return false;
      if (const TObjectHandle* object = LuaTestObject(L, index)) {
        value.SetLink(*object);
        return true;
      }
      // A full userdata of another class ends the call with Lua's own
      // argument error for this position.
      luaL_checkudata(L, index, kObjectClassName);
      return false;
    // Nil, functions, threads and light userdata fail for every kind, so an explicit nil in an
    // optional position is a type error, not an omission.
    default: return false;
  }
}

bool TArgParser::ParseArguments(lua_State* L, const TArgSyntax& syntax, int argumentCount) {
  // Stored first because ReadFlags and later FindFlagArgument read it; the syntax must outlive
  // every use of the parser.
  syntax_ = &syntax;
  const std::vector<int>& kinds = syntax.GetArgumentKinds();
  const int mandatory = syntax.GetMandatoryCount();
  // Checked against the raw count, so a flags table counts here as an argument. Example: with 2
  // mandatory, f("a", {flags=1}) passes this test and fails in the loop at i=2.
  if (argumentCount < mandatory) {
    KS_LOG_AS(LOG_ERROR, kParseFunction, "Command has too few arguments.");
    return false;
  }
  for (int i = 1; i <= argumentCount; ++i) {
    if (IsFlagsTable(L, i)) {
      if (i <= mandatory) {
        KS_LOG_AS(LOG_ERROR, kParseFunction, "Command has too few arguments, flags found instead of Argument #%d.", i);
        return false;
      }
      if (i < argumentCount) {
        KS_LOG_AS(LOG_ERROR, kParseFunction, "Flags must be last parameter.");
        return false;
      }
      // A flags table ends the parse. ReadFlags checks mandatory flags itself, so the check after
      // the loop is skipped.
      return ReadFlags(L, i);
    }
    if (i > static_cast<int>(kinds.size())) {
      KS_LOG_AS(LOG_ERROR, kParseFunction, "Command has more arguments than defined in command syntax.");
      return false;
    }
    const int kind = kinds[static_cast<size_t>(i - 1)];
    // Appended before reading so ReadValue writes straight into the member instead of a local. On
    // failure it is removed, leaving arguments_ with only values that were read.
    TArgValue& value = arguments_.emplace_back();
    if (!ReadValue(L, value, kind, i)) {
      arguments_.pop_back();
      KS_LOG_AS(LOG_ERROR, kParseFunction, "Wrong argument type for Argument #%d (expected %s)", i,
                TArgSyntax::GetKindShortName(kind));
      return false;
    }
  }
  // Reached only when no flags table was given, so any mandatory flag is missing; the first in
  // long-name order is reported.
  for (const auto& [longName, flag] : syntax.GetFlagsByLongName()) {
    if (flag->mandatory) {
      KS_LOG_AS(LOG_ERROR, kParseFunction, "Mandatory flag %s is missing.", longName.c_str());
      return false;
    }
  }
  return true;
}

bool TArgParser::ReadFlags(lua_State* L, int index) {
  // Walks the declared flags, not the table's fields, so unknown fields are ignored. When both
  // names are set, the long name wins.
  for (const auto& [longName, flag] : syntax_->GetFlagsByLongName()) {
    lua_getfield(L, index, longName.c_str());
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      lua_getfield(L, index, flag->shortName.c_str());
    }
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      if (flag->mandatory) {
        KS_LOG_AS(LOG_ERROR, kParseFunction, "Mandatory flag %s is missing.", longName.c_str());
        return false;
      }
      continue;
    }
    // Keyed by long name whichever name the script used, and written straight into the map entry;
    // a failed read erases it again.
    TArgValue& value = flags_[longName];
    // ReadValue turns -1 into the absolute position of the field just fetched.
    const bool read = ReadValue(L, value, flag->kind, -1);
    lua_pop(L, 1);
    if (!read) {
      flags_.erase(longName);
      KS_LOG_AS(LOG_ERROR, kParseFunction, "Wrong argument type for Flag %s (expected %s)", longName.c_str(),
                TArgSyntax::GetKindShortName(flag->kind));
      return false;
    }
  }
  return true;
}

bool TArgParser::GetArgument(size_t index, const TArgValue** out) const {
  if (index >= arguments_.size()) return false;
  // out may be null to test only whether the argument exists.
  if (out) *out = &arguments_[index];
  return true;
}

const TArgValue* TArgParser::FindFlagArgument(const std::string& name) const {
  std::string longName = name;
  // Example: "clr" becomes "clear" if declared, otherwise it is logged and null is returned.
  // "clear" goes straight to the map, and an absent flag yields null without a log.
  if (name.size() <= kMaxShortFlagName && !(syntax_ && syntax_->GetLongFlagName(longName))) {
    KS_LOG_AS(LOG_ERROR, "TArgParser::FindFlagArgument", "TArgParser::FindFlagArgument Invalid flag \"%s\".",
              name.c_str());
    return nullptr;
  }
  auto it = flags_.find(longName);
  return it == flags_.end() ? nullptr : &it->second;
}

bool TArgParser::GetFlag(const std::string& name, const TArgValue** out) const {
  const TArgValue* found = FindFlagArgument(name);
  // Also false when out is null, even if the flag was given.
  if (!found || !out) return false;
  *out = found;
  return true;
}

bool TArgParser::GetFlagName(size_t position, std::string& name) const {
  if (position >= flags_.size()) {
    KS_LOG_AS(LOG_ERROR, "TArgParser::GetFlagName", "TArgParser::GetFlagName Position out of range.");
    return false;
  }
  // std::map iterates by key, so position counts flags in long-name order; advance walks that many
  // steps.
  auto it = flags_.begin();
  std::advance(it, static_cast<long>(position));
  name = it->first;
  return true;
}

bool TArgParser::IsEditFlagSet() const {
  // Only the long name is looked up, which is the key ReadFlags stores under for either name.
  auto it = flags_.find("edit");
  return it != flags_.end() && it->second.GetBool();
}

// syntax_ is kept. ParseArguments appends without clearing, so a parser used for a second parse
// needs this call first.
void TArgParser::Clear() {
  arguments_.clear();
  flags_.clear();
}
