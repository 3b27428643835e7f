// The scripts' xpcall answers as Lua's own while no stop is in effect (the
// stop itself: luaStopHook_test.cpp).
#include "kscommon/scripting/luaXpcall.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "testsupport/lua_eval.h"

namespace {

using TStatePtr = std::unique_ptr<lua_State, decltype(&lua_close)>;

// Builds a fresh Lua state with the standard libraries; the unique_ptr closes it with lua_close
// when it goes out of scope.
TStatePtr NewState(bool stopAware) {
  TStatePtr L(luaL_newstate(), &lua_close);
  luaL_openlibs(L.get());
  // Registered after luaL_openlibs, so the library's own xpcall is already in place when the
  // stop-aware one is registered; the plain state keeps the library's xpcall.
  if (stopAware) RegisterStopAwareXpcall(L.get());
  // Both states get the same show function, so any difference between them comes from xpcall
  // alone.
  DefineShowFunction(L.get());
  return L;
}

TEST(StopAwareXpcall, AnswersAsLuasOwnWhileNoStopIsInEffect) {
  const std::vector<const char*> snippets = {
      "return xpcall(function() return 1, 'two', nil, 4 end, print)",
      "return xpcall(function() error('boom') end, function(e) return 'handled: ' .. e end)",
      "return xpcall(function() error({code = 7}) end, function(e) return e.code, 'dropped' end)",
      "return xpcall(function() error('boom') end, function(e) end)",
      "return xpcall(function() local t = nil; return t.x end, function(e) return e end)",
      "return xpcall(42, function(e) return 'h: ' .. e end)",
      // A handler that fails: Lua hands the new error to the handler again.
      "return xpcall(function() error('boom') end, function(e) error('again') end)",
      "return xpcall(function() error('boom') end, "
      "function(e) if e:find('again') then return 'second: ' .. e end error('again', 0) end)",
      // A handler that is no function.
      "return xpcall(function() error('boom') end, 42)",
      "return xpcall(function() return 5 end, 42)",
      "return pcall(xpcall, function() end)",
      "return pcall(xpcall)",
      "xpcall(function() end)",
      // Nested, and the handler itself calling xpcall.
      "return xpcall(function() return xpcall(function() error('in', 0) end, function(e) return e .. '!' end) end, "
      "print)",
      "return xpcall(function() error('out', 0) end, "
      "function(e) return select(2, xpcall(function() error(e .. '+in', 0) end, function(f) return f end)) end)",
      "return coroutine.wrap(function() return xpcall(function() coroutine.yield(1) end, function(e) return e end) "
      "end)()",
      "local n = 0 local ok = xpcall(function() for i = 1, 100 do n = n + i end end, print) return ok, n",
  };
  // Two separate states, one per xpcall, so nothing a snippet leaves in one state's globals can
  // reach the other's answer.
  TStatePtr own = NewState(false), stopAware = NewState(true);
  for (const char* snippet : snippets) {
    // The plain state's text is the expected answer. Each snippet, failing ones included, must
    // give the stop-aware state exactly the same text, and the snippet is named when they differ.
    const std::string expected = LuaEval(own.get(), snippet);
    EXPECT_EQ(LuaEval(stopAware.get(), snippet), expected) << snippet;
  }
}

}  // namespace
