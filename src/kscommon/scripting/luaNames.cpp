// Lua names and the names scripts own.
#include "kscommon/scripting/luaNames.h"

#include <algorithm>
#include <array>
#include <string>

#include "kscommon/scripting/kesLua.h"

namespace {

// The reserved words of Lua 5.1.
constexpr std::array<std::string_view, 21> kReservedWords = {
    "and",   "break", "do",  "else", "elseif", "end",    "false", "for",  "function", "if",   "in",
    "local", "nil",   "not", "or",   "repeat", "return", "then",  "true", "until",    "while"};

// Only ASCII letters and "_" count, whatever the locale, so a byte of a UTF-8 letter is never a
// name start.
bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsNamePart(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

}  // namespace

// "_x1" passes, "1x" fails on its first character, "a-b" on a later one, and "end" passes both
// checks but is a reserved word; an empty name fails at once.
bool IsLuaIdentifier(std::string_view name) {
  if (name.empty() || !IsNameStart(name.front())) return false;
  if (!std::all_of(name.begin() + 1, name.end(), IsNamePart)) return false;
  return std::find(kReservedWords.begin(), kReservedWords.end(), name) == kReservedWords.end();
}

// The view is copied into a std::string because that is what IsBuiltinGlobal is given.
bool IsScriptOwnedGlobalName(std::string_view name) {
  return IsLuaIdentifier(name) && !IsBuiltinGlobal(std::string(name));
}
