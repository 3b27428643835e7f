// The hook that stops a script once the run is asked to end: scripts that
// would run for a long time (a billion loop steps stand for forever) stop
// on a termination signal or a waiting window close, whatever road they
// run on, also when they catch the error or have an error handler of their
// own, which is not run for the stop; with no request nothing stops, and
// the scripts' error handlers and coroutines answer as in a plain Lua.
#include <SDL.h>
#include <signal.h>

#include <memory>
#include <thread>

#include "kscommon/scripting/argValue.h"
#include "kscommon/scripting/luaStopHook.h"
#include "platform/terminationSignals.h"
#include "scriptFixture.h"

namespace {

constexpr const char* kStopped = "the script was stopped: the player is ending";

// A script asks for the end as SIGTERM would, while it runs.
int AskToEnd(lua_State*) {
  raise(SIGTERM);
  return 0;
}

// A library call that a script makes again and again, counted; the run is
// asked to end while its third call runs, on this thread or, as a signal
// may be taken anywhere, on another one.
constexpr int kCallThatAsks = 3;
int theLibraryCalls = 0;
bool theRequestFromAnotherThread = false;

int LibraryCall(lua_State*) {
  if (++theLibraryCalls == kCallThatAsks) {
    if (theRequestFromAnotherThread)
      std::thread([] { raise(SIGTERM); }).join();
    else
      raise(SIGTERM);
  }
  return 0;
}

// Allocates a table and a string: any growing allocation.
int Allocate(lua_State* L) {
  lua_newtable(L);
  lua_pushstring(L, "an allocation that has nothing to do with the stop");
  return 0;
}

// Remove the stop hook as a closing of the state does, naming the thread
// that runs or the state's main thread.
lua_State* theMainThread = nullptr;
int RemoveHookHere(lua_State* L) {
  RemoveStopHook(L);
  return 0;
}
int RemoveHookOfTheMainThread(lua_State*) {
  RemoveStopHook(theMainThread);
  return 0;
}

// Makes the script's coroutine.wrap note each coroutine it makes in the
// global `threads`, which keeps them alive for a look at their hooks.
constexpr const char* kNoteEveryCoroutine =
    "threads = {} local wrap = coroutine.wrap "
    "coroutine.wrap = function(f) return wrap(function(...) threads[#threads + 1] = coroutine.running() "
    "return f(...) end) end ";

// Asks for the end and notes whether the signal reached any thread of the
// state, the one that runs or another: the main thread, or a coroutine noted
// in `threads`. A signal hooks a thread for its next call, where no
// periodic check does.
bool theSignalReached = false;
bool HookedBySignal(lua_State* thread) { return (lua_gethookmask(thread) & LUA_MASKCALL) != 0; }
int AskToEndAndLook(lua_State* L) {
  raise(SIGTERM);
  theSignalReached = HookedBySignal(theMainThread);
  lua_getglobal(L, "threads");
  const int count = static_cast<int>(lua_objlen(L, -1));
  for (int index = 1; index <= count; ++index) {
    lua_rawgeti(L, -1, index);
    theSignalReached = HookedBySignal(lua_tothread(L, -1)) || theSignalReached;
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return 0;
}

class StopHook : public TScriptTest {
 protected:
  StopHook() {
    // As a terminal starts a program: the handler takes SIGTERM whatever
    // started the tests.
    signal(SIGTERM, SIG_DFL);
    platform::InstallTerminationHandler();
  }
  ~StopHook() override {
    platform::ClearTerminationRequest();
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
  }
  // A new state (a stopped one raises at every instruction) with the
  // request forgotten.
  void Fresh() {
    platform::ClearTerminationRequest();
    Restart("");
    lua_register(L, "askToEnd", &AskToEnd);
  }
  // Read without running an instruction: a stopped state raises at every one.
  bool GlobalIsSet(const char* name) {
    lua_getglobal(L, name);
    const bool set = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return set;
  }
  // Whether the script got past its long loop.
  bool Finished() {
    platform::ClearTerminationRequest();
    return Eval("return finished") == "true";
  }
};

TEST_F(StopHook, ARunawayScriptStopsWhenTheRunIsAskedToEnd) {
  struct TCase {
    const char* road;
    const char* script;
    bool named;
    bool function;
    const char* logged;
  };
  const std::vector<TCase> cases = {
      {"a plain text", "askToEnd() for i = 1, 1e9 do end finished = true", false, false,
       "Failed to run string in Lua: "},
      {"a named script", "askToEnd() for i = 1, 1e9 do end finished = true", true, false,
       "Script 'Runaway' failed: "},
      {"a function called by name", "function spin() askToEnd() for i = 1, 1e9 do end finished = true end", false,
       true, "Failed to execute hook function 'spin': "},
      {"a loop that catches the error",
       "askToEnd() for i = 1, 3e4 do pcall(function() for j = 1, 3e4 do end end) end finished = true", false, false,
       "Failed to run string in Lua: "},
      {"a coroutine", "askToEnd() coroutine.wrap(function() for i = 1, 1e9 do end end)() finished = true", false,
       false, "Failed to run string in Lua: "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.road);
    Fresh();
    TLogCapture log;
    TKestrovane::SetNoNamesFlag(c.named);
    if (c.function) {
      ASSERT_TRUE(GetKesLua()->DoString(c.script, ""));
      std::vector<TArgValue> results;
      EXPECT_FALSE(GetKesLua()->ExecuteFunction("spin", {}, results));
    } else {
      EXPECT_FALSE(GetKesLua()->DoString(c.script, c.named ? "Runaway" : ""));
    }
    TKestrovane::SetNoNamesFlag(false);
    EXPECT_TRUE(platform::IsTerminationRequested());
    EXPECT_FALSE(Finished());
    EXPECT_TRUE(log.HasError(c.logged));
    EXPECT_TRUE(log.HasError(kStopped));
  }
}

// A script that spends its time in a library call sees the request when
// the call comes back or at the next call, not at the next periodic check
// thousands of calls later: whether it loops in Lua, catches the error,
// runs in a coroutine made before the request (or resumed by one), or has a
// library function make the calls.
TEST_F(StopHook, AScriptStopsAtTheNextCallOrInstructionAfterTheRequest) {
  struct TCase {
    const char* road;
    const char* script;
    bool fromAnotherThread;
  };
  const std::vector<TCase> cases = {
      {"a loop", "while true do libraryCall() end", false},
      {"a loop, the signal taken on another thread", "while true do libraryCall() end", true},
      {"a loop that catches the error", "while true do local ok = pcall(libraryCall) end", false},
      {"a coroutine", "coroutine.wrap(function() while true do libraryCall() end end)()", false},
      {"a coroutine resumed by a coroutine",
       "coroutine.wrap(function() local co = coroutine.create(function() while true do libraryCall() end end) "
       "while true do coroutine.resume(co) libraryCall() end end)()",
       false},
      {"a library function making the calls", "string.gsub(string.rep('x', 1e5), '.', libraryCall)", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.road);
    Fresh();
    lua_register(L, "libraryCall", &LibraryCall);
    theLibraryCalls = 0;
    theRequestFromAnotherThread = c.fromAnotherThread;
    TLogCapture log;
    EXPECT_FALSE(GetKesLua()->DoString(std::string(c.script) + " finished = true", ""));
    EXPECT_EQ(theLibraryCalls, kCallThatAsks);
    EXPECT_FALSE(GlobalIsSet("finished"));
    EXPECT_TRUE(log.HasError(kStopped));
  }
}

// Once the hook is removed before the state is closed, a signal reaches
// none of its threads (they may be freed by then): not a coroutine that
// runs then, whichever thread names the state, nor the main thread that the
// coroutine returns to, nor any other thread of the state, running or not.
TEST_F(StopHook, NoSignalReachesAStateWhoseHookWasRemoved) {
  struct TCase {
    const char* where;
    const char* script;
  };
  const std::vector<TCase> cases = {
      {"the coroutine that removed it", "coroutine.wrap(function() removeHookHere() askToEndAndLook() end)()"},
      {"a coroutine, the main thread removing it",
       "coroutine.wrap(function() removeHookOfTheMainThread() askToEndAndLook() end)()"},
      {"a coroutine the coroutine that removed it resumes",
       "coroutine.wrap(function() removeHookHere() coroutine.wrap(function() askToEndAndLook() end)() end)()"},
      {"the main thread the coroutine that removed it returns to",
       "coroutine.wrap(function() removeHookHere() end)() askToEndAndLook()"},
      {"the main thread, a coroutine removing it as it runs",
       "coroutine.wrap(function() removeHookOfTheMainThread() end)() askToEndAndLook()"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.where);
    Fresh();
    theMainThread = L;
    lua_register(L, "removeHookHere", &RemoveHookHere);
    lua_register(L, "removeHookOfTheMainThread", &RemoveHookOfTheMainThread);
    lua_register(L, "askToEndAndLook", &AskToEndAndLook);
    theSignalReached = true;
    GetKesLua()->DoString(std::string(kNoteEveryCoroutine) + c.script, "");
    EXPECT_FALSE(theSignalReached);
  }
}

// The stop's own allocation is the one refused. Allocating it runs a step of
// the collector first, which runs finalizers that are due: each that starts
// finishes, and one that fails before it allocates (once the end is asked
// for) leaves nothing behind for the next, unrelated allocation. The script
// brings the collector to its finalizers and runs up a debt, so that the
// stop's allocation steps it.
TEST_F(StopHook, OnlyTheStopsOwnAllocationIsRefused) {
  struct TCase {
    const char* finalizer;
    const char* body;
    bool finishes;
  };
  const std::vector<TCase> cases = {
      {"a finalizer that allocates", "local t = {} for i = 1, 8 do t[i] = {i} end", true},
      {"a finalizer that fails before it allocates", "if asked then error('finalizer', 0) end", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.finalizer);
    Fresh();
    TLogCapture log;
    EXPECT_FALSE(GetKesLua()->DoString(
        "local half = string.rep('x', 2^19) collectgarbage('setpause', 0) started, finished = 0, 0 "
        "local function finalize() started = started + 1 " +
            std::string(c.body) +
            " finished = finished + 1 end "
            "local keep = {} "
            "for i = 1, 200 do keep[i] = newproxy(true) getmetatable(keep[i]).__gc = finalize end "
            "keep = nil while started == 0 do local garbage = {} end "
            "local debt = half .. half asked = true askToEnd() for i = 1, 1e9 do end",
        ""));
    EXPECT_TRUE(log.HasError(kStopped));
    EXPECT_EQ(lua_cpcall(L, Allocate, nullptr), 0);
    lua_settop(L, 0);
    lua_getglobal(L, "started");
    lua_getglobal(L, "finished");
    const lua_Number started = lua_tonumber(L, -2), finished = lua_tonumber(L, -1);
    lua_pop(L, 2);
    EXPECT_GT(started, 0);
    if (c.finishes) {
      EXPECT_EQ(started, finished);
    }
  }
}

// An error handler of the script's own (xpcall) is not run for the stop:
// Lua would run it with hooks off, where a handler that loops could no
// longer be stopped.
TEST_F(StopHook, TheScriptsErrorHandlerIsNotRunForTheStop) {
  struct TCase {
    const char* where;
    const char* script;
  };
  const std::vector<TCase> cases = {
      {"the stop raised in the protected function",
       "xpcall(function() askToEnd() for i = 1, 1e9 do end end, function(e) handled = true return e end)"},
      {"the stop raised again after an inner pcall caught it",
       "xpcall(function() pcall(function() askToEnd() for i = 1, 1e9 do end end) for i = 1, 1e9 do end end, "
       "function(e) handled = true return e end)"},
      {"the stop raised inside the handler of an ordinary error",
       "xpcall(function() error('ordinary') end, function(e) askToEnd() for i = 1, 1e9 do end handled = true end)"},
      {"the stop raised in a coroutine the protected function wrapped",
       "xpcall(function() coroutine.wrap(function() askToEnd() for i = 1, 1e9 do end end)() end, "
       "function(e) handled = true return e end)"},
      {"the same inside a coroutine",
       "coroutine.wrap(function() xpcall(function() coroutine.wrap(function() askToEnd() for i = 1, 1e9 do end end)() "
       "end, function(e) handled = true return e end) end)()"},
      {"a coroutine's stop raised again by the script",
       "xpcall(function() local co = coroutine.create(function() askToEnd() for i = 1, 1e9 do end end) "
       "local ok, e = coroutine.resume(co) error(e) end, function(e) handled = true return e end)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.where);
    Fresh();
    TLogCapture log;
    EXPECT_FALSE(GetKesLua()->DoString(std::string(c.script) + " finished = true", ""));
    EXPECT_FALSE(GlobalIsSet("handled"));
    EXPECT_FALSE(GlobalIsSet("finished"));
    EXPECT_TRUE(log.HasError(kStopped));
  }
}

// While no stop is in effect, xpcall, its handlers and coroutine.wrap in
// the script state answer exactly as in a plain Lua state: the same results,
// tracebacks and stack levels seen from a handler.
TEST_F(StopHook, ErrorHandlersAndCoroutinesAnswerAsInAPlainLua) {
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
      "local n = 0 local ok = xpcall(function() for i = 1, 100 do n = n + i end end, print) return ok, n",
      // What a handler sees of the stack.
      "return xpcall(function() error('boom') end, debug.traceback)",
      "return xpcall(function() local t = nil; return t.x end, function(e) return debug.traceback(e, 1) end)",
      "return xpcall(function() error('boom') end, function(e) local f = debug.getinfo(2, 'Sn') "
      "local g = debug.getinfo(3, 'Sl') return f.what, f.name, g.what, g.currentline end)",
      "local function raise() error('deep') end "
      "return xpcall(function() raise() end, function(e) local levels = 0 "
      "while debug.getinfo(levels + 1, 'S') do levels = levels + 1 end return levels end)",
      // Coroutines.
      "return coroutine.wrap(function() return xpcall(function() coroutine.yield(1) end, function(e) return e end) "
      "end)()",
      "return coroutine.wrap(function(...) local a = coroutine.yield(...) return a end)(1, 2)",
      "local f = coroutine.wrap(function(a) local b = coroutine.yield(a + 1) return b * 2 end) return f(1), f(5)",
      "return pcall(coroutine.wrap(function() error('in the coroutine') end))",
      "return pcall(coroutine.wrap(function() error({}) end))",
      "local f = coroutine.wrap(function() end) f() return pcall(f)",
      "local f f = coroutine.wrap(function() return pcall(f) end) return f()",
      "return pcall(coroutine.wrap, print)",
      "return pcall(coroutine.wrap)",
      "return xpcall(coroutine.wrap(function() error('boom') end), debug.traceback)",
      "local co = coroutine.create(function(a, b) local c = coroutine.yield(a + b) return c * 2 end) "
      "local first, second, third = {coroutine.resume(co, 1, 2)}, {coroutine.resume(co, 5)}, {coroutine.resume(co)} "
      "return first, second, third, coroutine.status(co)",
      "return coroutine.resume(coroutine.create(function() error('in the coroutine') end))",
      "return coroutine.resume(coroutine.create(function() error({code = 7}) end))",
      "local co co = coroutine.create(function() return coroutine.resume(co) end) return coroutine.resume(co)",
      "local outer outer = coroutine.create(function() "
      "return coroutine.resume(coroutine.create(function() return coroutine.resume(outer) end)) end) "
      "return coroutine.resume(outer)",
      "return pcall(coroutine.resume, 42)",
      "return pcall(coroutine.resume)",
  };
  Fresh();
  std::unique_ptr<lua_State, decltype(&lua_close)> plain(luaL_newstate(), &lua_close);
  luaL_openlibs(plain.get());
  DefineShowFunction(plain.get());
  for (const char* snippet : snippets)
    EXPECT_EQ(LuaEval(L, snippet), LuaEval(plain.get(), snippet)) << snippet;
}

// The close waits in the event queue while the script runs; the main loop
// still finds it there afterwards.
TEST_F(StopHook, AWindowCloseWaitingInTheQueueStopsTheScript) {
  ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
  Fresh();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  TLogCapture log;
  EXPECT_FALSE(GetKesLua()->DoString("for i = 1, 1e9 do end finished = true", ""));
  EXPECT_TRUE(platform::IsTerminationRequested());
  EXPECT_FALSE(Finished());
  EXPECT_TRUE(log.HasError(kStopped));
  EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT), 1);
  SDL_Quit();
}

// No time limit: a long script that nobody asks to end runs to its end,
// through many checks and queue reads.
TEST_F(StopHook, ALongScriptRunsToItsEndWhileNobodyAsks) {
  ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
  Fresh();
  EXPECT_EQ(Eval("local n = 0 for i = 1, 3e7 do n = n + 1 end return n"), "30000000");
  EXPECT_FALSE(platform::IsTerminationRequested());
  SDL_Quit();
}

}  // namespace
