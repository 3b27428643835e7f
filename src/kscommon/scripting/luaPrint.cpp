// The print redirect. Every argument is turned into its text first (which
// runs script code and may raise); only then are the pieces handed to the
// log buffer, so an error never leaves half a message behind and a print
// inside a __tostring cannot mix its pieces with the outer call's.
#include "kscommon/scripting/luaPrint.h"

#include <lua.hpp>

#include <string>

#include "baselib/log.h"

namespace {

// The pieces of the print call under way; empty between calls.
std::string& PrintBuffer() {
  static std::string buffer;
  return buffer;
}

int LuaPrint(lua_State* L) {
  int count = lua_gettop(L);
  luaL_checkstack(L, count + 2, "too many arguments to print");
  lua_getglobal(L, "tostring");
  int tostring = lua_gettop(L);
  for (int i = 1; i <= count; ++i) {
    lua_pushvalue(L, tostring);
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    // lua_tostring turns a number answer into its text in place.
    if (!lua_tostring(L, -1)) return luaL_error(L, "'tostring' must return a string to 'print'");
  }
  for (int i = 1; i <= count; ++i) {
    if (i > 1) LuaPrintPiece("\t", 1);
    size_t length = 0;
    const char* piece = lua_tolstring(L, tostring + i, &length);
    LuaPrintPiece(piece, length);
  }
  LuaPrintFinished();
  return 0;
}

}  // namespace

void RegisterPrint(lua_State* L) {
  lua_pushcfunction(L, LuaPrint);
  lua_setglobal(L, "print");
}

void LuaPrintPiece(const char* text, size_t length) { PrintBuffer().append(text, length); }

void LuaPrintFinished() {
  std::string& buffer = PrintBuffer();
  if (Log::GetMaxLevel() >= LOG_MESSAGE) LOG_MSG("%s", buffer.c_str());
  buffer.clear();
}
