// The hook that stops a script once the run is asked to end: scripts that
// would run for a long time (a billion loop steps stand for forever) stop
// on a termination signal or a waiting window close, whatever road they
// run on, also when they catch the error or have an error handler of their
// own; with no request nothing stops.
#include <SDL.h>
#include <signal.h>

#include "kscommon/scripting/argValue.h"
#include "platform/terminationSignals.h"
#include "scriptFixture.h"

namespace {

constexpr const char* kStopped = "the script was stopped: the player is ending";

// A script asks for the end as SIGTERM would, while it runs.
int AskToEnd(lua_State*) {
  raise(SIGTERM);
  return 0;
}

class StopHook : public TScriptTest {
 protected:
  StopHook() { platform::InstallTerminationHandler(); }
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

// Any other error still reaches the handler, in a state with the hook.
TEST_F(StopHook, TheScriptsErrorHandlerRunsForOtherErrors) {
  Fresh();
  EXPECT_EQ(Eval("local ok, e = xpcall(function() error('boom', 0) end, "
                 "function(e) handled = true return e .. '!' end) return ok, e, handled"),
            "false, \"boom!\", true");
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
