// Test helper: runs a Lua snippet in a state and shows what it answered as
// one text: values joined by ", ", tables with their keys sorted, strings
// quoted; an error shows as "error: " and its message. The state needs the
// global show, defined by kShowFunction.
#pragma once

#include <lua.hpp>

#include <string>

// The text form of a value.
inline constexpr const char* kShowFunction = R"(
function show(v)
  if type(v) == "table" then
    local keys, parts = {}, {}
    for k in pairs(v) do keys[#keys + 1] = k end
    table.sort(keys, function(a, b) return tostring(a) < tostring(b) end)
    for _, k in ipairs(keys) do parts[#parts + 1] = tostring(k) .. "=" .. show(v[k]) end
    return "{" .. table.concat(parts, ",") .. "}"
  elseif type(v) == "string" then
    return string.format("%q", v)
  end
  return tostring(v)
end
)";

inline void DefineShowFunction(lua_State* L) { luaL_dostring(L, kShowFunction); }

// Runs the snippet as a chunk named "snippet" and shows its answers.
inline std::string LuaEval(lua_State* L, const std::string& snippet) {
  int top = lua_gettop(L);
  std::string shown;
  if (luaL_loadbuffer(L, snippet.data(), snippet.size(), "=snippet") != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
    shown = std::string("error: ") + (lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
  } else {
    for (int i = top + 1; i <= lua_gettop(L); ++i) {
      lua_getglobal(L, "show");
      lua_pushvalue(L, i);
      lua_call(L, 1, 1);
      if (!shown.empty()) shown += ", ";
      shown += lua_tostring(L, -1);
      lua_pop(L, 1);
    }
  }
  lua_settop(L, top);
  return shown;
}
