// Script event handlers in savegames: the registration string in both
// directions, the round trip with the script globals through a real Lua
// state, and what a restore refuses to take from a damaged savegame.
#include "ksplayer/scripting/scriptEventHandlers.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include "kscommon/scripting/kesLua.h"
#include "kscommon/scripting/scriptVariables.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/scripting/handlerListLimit.h"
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
      // Each name comes back once, at its first place, as registration
      // keeps it; a mouse handler keeps each code of a mouse event once.
      {"mainLoop:tick,tock,tick,tick,tock;mouseEvent:m|4|4|2|99|0|4,n|3,m|5",
       "mainLoop:tick,tock;mouseEvent:m|4|2,n|3;animationStarted:oldStart;animationStopped:oldStop;"
       "textStarted:oldText;textStopped:oldTextStop"},
      // Names a script could not have registered, or that are built in, are
      // never taken: no print or dofile runs in place of a handler.
      {"mainLoop:print,ok,dofile,a b,end;mouseEvent:dofile|1,x.y|2,fine|3;animationStarted:print;"
       "animationStopped:os;textStarted:good_1;textStopped:1st",
       "mainLoop:ok;mouseEvent:fine|3;animationStarted:oldStart;animationStopped:oldStop;textStarted:good_1;"
       "textStopped:oldTextStop"},
  };
  for (const TCase& row : cases) {
    TEventRegistrations registrations = before;
    ApplyEventRegistrations(row.saved, registrations, "slot.dat");
    EXPECT_EQ(FormatEventRegistrations(registrations), row.expected) << row.saved;
  }
  for (const char* name : {"f;g", "f:g", "f,g", "f|g"}) EXPECT_FALSE(IsRegistrableHandlerName(name)) << name;
  EXPECT_TRUE(IsRegistrableHandlerName("onFrame_2"));
}

// A savegame's lists are as long as a game can register: the names past
// the limit (duplicates aside) refuse the whole list with one line naming
// the savegame, and the registrations made before stay. A bad name listed
// many times is said once.
TEST_F(ScriptEventHandlers, ASavedListPastTheLimitIsNotRestored) {
  const auto listOf = [](size_t distinct, size_t copies, const std::string& prefix, const std::string& codes) {
    std::string list;
    for (size_t copy = 0; copy < copies; ++copy)
      for (size_t i = 0; i < distinct; ++i) list += prefix + std::to_string(i) + codes + ",";
    return list;
  };
  const TEventRegistrations before{{"old"}, {{"oldMouse", {1}}}, "", "", "", ""};
  struct TCase {
    const char* what;
    std::string saved;
    size_t mainLoop;
    size_t mouseEvent;
    int lines;
  };
  const std::vector<TCase> cases = {
      {"the limit, each name three times",
       "mainLoop:" + listOf(kHandlerListLimit, 3, "h", "") + ";mouseEvent:" + listOf(kHandlerListLimit, 3, "m", "|1"),
       kHandlerListLimit, kHandlerListLimit, 0},
      {"one past the limit in each list",
       "mainLoop:" + listOf(kHandlerListLimit + 1, 1, "h", "") + ";mouseEvent:" +
           listOf(kHandlerListLimit + 1, 1, "m", "|1"),
       1, 1, 2},
      {"a bad name 5,000 times", "mainLoop:" + listOf(1, 5000, "x.", ""), 0, 1, 1},
  };
  for (const TCase& row : cases) {
    SCOPED_TRACE(row.what);
    TEventRegistrations registrations = before;
    TLogCapture log;
    ApplyEventRegistrations(row.saved, registrations, "/saves/savegame03.dat");
    EXPECT_EQ(registrations.mainLoop.size(), row.mainLoop);
    EXPECT_EQ(registrations.mouseEvent.size(), row.mouseEvent);
    EXPECT_EQ(log.Records().size(), static_cast<size_t>(row.lines));
    if (row.lines == 2) {
      EXPECT_EQ(registrations.mainLoop, std::vector<std::string>{"old"});
      EXPECT_EQ(registrations.mouseEvent[0].functionName, "oldMouse");
      EXPECT_TRUE(log.HasWarning("The savegame '/saves/savegame03.dat' is loaded without its mainLoop handlers: it "
                                 "lists more than the 1000 a game can register."));
      EXPECT_TRUE(log.HasWarning("The savegame '/saves/savegame03.dat' is loaded without its mouseEvent handlers"));
    }
  }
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
  RestoreScriptState(control, test.game, "slot.dat");
  EXPECT_EQ(control.mainLoop, std::vector<std::string>{"tick"});
  ASSERT_EQ(control.GetMouseEventHandlers().size(), 1u);
  EXPECT_EQ(control.GetMouseEventHandlers()[0].codes, std::vector<int>{3});
  EXPECT_EQ(TGAnimation::GetStartedHandler(), "tick");
  Run("tick()");
  EXPECT_EQ(TakeTrace(), "t12");

  test.gameObject.SetString(xmlname::GameRegisteredEventHandlers, "mainLoop:print;animationStarted:dofile",
                            kWriteOnChange);
  TLogCapture log;
  RestoreEventHandlers(control, test.game, "slot.dat");
  EXPECT_EQ(control.mainLoop, std::vector<std::string>{});
  EXPECT_EQ(TGAnimation::GetStartedHandler(), "tick");
  EXPECT_TRUE(log.HasWarning("The savegame's event handler 'print' is not restored"));
}

}  // namespace
