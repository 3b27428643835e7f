// Script event handlers in savegames: the registration string in both
// directions, the round trip with the script globals through a real Lua
// state, and what a restore refuses to take from a damaged savegame.
#include "ksplayer/scripting/scriptEventHandlers.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include "kscommon/scripting/kesLua.h"
#include "kscommon/scripting/scriptVariables.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/scripting/scriptSavegameState.h"
#include "kstables/gameXmlNames.h"
#include "testsupport/log_capture.h"
#include "testsupport/test_game_control.h"
#include "testsupport/test_project.h"

namespace {

// A game control that keeps mainLoop handlers, as the shell's does.
class TLoopGameControl : public TTestGameControl {
 public:
  using TTestGameControl::TTestGameControl;
  const std::vector<std::string>& GetMainLoopHandlers() const override { return mainLoop; }
  void SetMainLoopHandlers(std::vector<std::string> names) override { mainLoop = std::move(names); }
  std::vector<std::string> mainLoop;
};

class ScriptEventHandlers : public ::testing::Test {
 protected:
  ScriptEventHandlers() { InitLua(test.game, ""); }
  ~ScriptEventHandlers() override {
    CloseLua();
    TGAnimation::SetStartedHandler({});
    TGAnimation::SetStoppedHandler({});
  }

  void Run(const std::string& code) { ASSERT_TRUE(LuaDoString(code, "=test")) << code; }
  // The global "trace" that the test's handlers append to, emptied.
  std::string TakeTrace() {
    lua_State* L = GetLuaState();
    lua_getglobal(L, "trace");
    std::string trace = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    Run("trace = ''");
    return trace;
  }

  TTestProject test;
  TLoopGameControl control{&test.game};
};

// The registration string of a savegame: the form it is written in, and
// what reading it back does to registrations made before the load.
TEST_F(ScriptEventHandlers, RegistrationStringInBothDirections) {
  const TEventRegistrations example{{"tick", "tock"}, {{"first", {4, 2}}, {"second", {12}}}, "started", "", "", "said"};
  const std::string text = FormatEventRegistrations(example);
  EXPECT_EQ(text,
            "mainLoop:tick,tock;mouseEvent:first|4|2,second|12;animationStarted:started;animationStopped:;"
            "textStarted:;textStopped:said");

  const TEventRegistrations before{{"old"}, {{"oldMouse", {1}}}, "oldStart", "oldStop", "oldText", "oldTextStop"};
  struct TCase {
    std::string saved;
    std::string expected;
  };
  const std::vector<TCase> cases = {
      {text,
       "mainLoop:tick,tock;mouseEvent:first|4|2,second|12;animationStarted:started;animationStopped:oldStop;"
       "textStarted:oldText;textStopped:said"},
      // Empty values and malformed entries leave things as they were.
      {"mainLoop:;mouseEvent:;textStarted:;a:b:c;unknown:x;;",
       "mainLoop:old;mouseEvent:oldMouse|1;animationStarted:oldStart;animationStopped:oldStop;"
       "textStarted:oldText;textStopped:oldTextStop"},
      // Codes that do not read are skipped; a handler left without any goes.
      {"mouseEvent:m|x|3|7z,n|no|,o|12", "mainLoop:old;mouseEvent:m|3,o|12;animationStarted:oldStart;"
                                         "animationStopped:oldStop;textStarted:oldText;textStopped:oldTextStop"},
      // Names a script could not have registered, or that are built in, are
      // never taken: no print or dofile runs in place of a handler.
      {"mainLoop:print,ok,dofile,a b,end;mouseEvent:dofile|1,x.y|2,fine|3;animationStarted:print;"
       "animationStopped:os;textStarted:good_1;textStopped:1st",
       "mainLoop:ok;mouseEvent:fine|3;animationStarted:oldStart;animationStopped:oldStop;textStarted:good_1;"
       "textStopped:oldTextStop"},
  };
  for (const TCase& row : cases) {
    TEventRegistrations registrations = before;
    ApplyEventRegistrations(row.saved, registrations);
    EXPECT_EQ(FormatEventRegistrations(registrations), row.expected) << row.saved;
  }
  for (const char* name : {"f;g", "f:g", "f,g", "f|g"}) EXPECT_FALSE(IsRegistrableHandlerName(name)) << name;
  EXPECT_TRUE(IsRegistrableHandlerName("onFrame_2"));
}

// Save, forget, restore: the registrations and the globals come back, and
// a savegame naming a built-in function replaces nothing.
TEST_F(ScriptEventHandlers, SavegameStateRoundTrip) {
  Run("score = 12; function tick() trace = trace .. 't' .. score end; trace = ''");
  control.mainLoop = {"tick"};
  control.AddMouseEventHandler("tick", {3});
  TGAnimation::SetStartedHandler("tick");
  SaveScriptState(control, test.game);

  control.mainLoop.clear();
  control.SetMouseEventHandlers({});
  TGAnimation::SetStartedHandler({});
  Run("score = nil");
  RestoreScriptState(control, test.game);
  EXPECT_EQ(control.mainLoop, std::vector<std::string>{"tick"});
  ASSERT_EQ(control.GetMouseEventHandlers().size(), 1u);
  EXPECT_EQ(control.GetMouseEventHandlers()[0].codes, std::vector<int>{3});
  EXPECT_EQ(TGAnimation::GetStartedHandler(), "tick");
  Run("tick()");
  EXPECT_EQ(TakeTrace(), "t12");

  test.gameObject.SetString(xmlname::GameRegisteredEventHandlers, "mainLoop:print;animationStarted:dofile",
                            kWriteOnChange);
  TLogCapture log;
  RestoreEventHandlers(control, test.game);
  EXPECT_EQ(control.mainLoop, std::vector<std::string>{});
  EXPECT_EQ(TGAnimation::GetStartedHandler(), "tick");
  EXPECT_TRUE(log.HasWarning("The savegame's event handler 'print' is not restored"));
}

}  // namespace
