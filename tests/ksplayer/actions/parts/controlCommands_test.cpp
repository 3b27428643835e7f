// The control commands that read or change the game around the action: the
// if-tests of game state, conditions, and scripts with "currentAction".
#include <gtest/gtest.h>

#include <functional>

#include "kscommon/scripting/argValue.h"
#include "kscommon/scripting/kesLua.h"
#include "ksplayer/actions/actionCommandTable.h"
#include "kstables/text.h"
#include "testsupport/action_builder.h"
#include "testsupport/runtime_fixture.h"

namespace {

using namespace xmlname;

// Answers savegame queries from a set of codes.
class TSavegameControl : public TTestGameControl {
 public:
  using TTestGameControl::TTestGameControl;
  // Tests the control commands by building one-off actions with TActionBuilder, adding them as
  // running actions and advancing the runtime clock one frame. Passes wraps an if-test in an
  // action that writes 1 to the Trace value inside the if block, so the value after the frame
  // tells whether the test held. TSavegameControl answers savegame queries from the codes in
  // existing, and TChunkScripts records each script run with its chunk name. The cases of
  // IfTestsReadTheGameState run in order and share state, so a case without a setUp relies on the
  // links that an earlier case left.
  std::set<int> existing;
  // Only codes in existing report a savegame, so with the set empty every query answers false.
  bool SavegameExists(int code) override { return existing.count(code) > 0; }
};

// Records the chunk name of every script it runs.
class TChunkScripts : public TRecordingScripts {
 public:
  // Records the chunk name and text and returns false without running anything; the currentAction
  // lines in the expected calls are recorded by other members.
  bool DoString(const std::string& text, const std::string& chunkName) override {
    calls.push_back("run [" + chunkName + "] " + text);
    return false;
  }
};

// Each test gets a fresh runtime, project and game control.
class ControlCommandTest : public ::testing::Test {
 protected:
  // Runs a one-test action; true when its block ran.
  bool Passes(const TPartSpec& test) {
    // Reset to 0 first, so a pass left by an earlier call cannot carry over into this result.
    trace.SetInt(ValueInt, 0, kWriteOnChange);
    // The block holds one SetValue that writes 1 to trace and is closed by EndIf, so the 1 is
    // written only when the test holds.
    TGAction::AddRunningAction(build.Action("Test", {test, {eCmdSetValue, trace, {}, 0, 1}, {eCmdEndIf}}));
    // One 10 ms frame runs the whole action, because no if-test waits.
    TActionBuilder::Frame(runtime.clock, 10);
    return trace.GetInt(ValueInt) == 1;
  }

  // Declared first: the members below are initialized from it in declaration order, so moving it
  // down would use it before it is built.
  TRuntimeFixture runtime;
  // Built on the project's game and the runtime's sound; the IfSavegameExists cases read existing
  // through it.
  TSavegameControl control{&runtime.project.game, &runtime.sound};
  TActionBuilder build{runtime.project};
  TObjectHandle game = runtime.project.gameObject;
  // Shared by every Passes call in a test; Passes resets it and then reads it.
  TObjectHandle trace = build.Value("Trace", 0);
};

TEST_F(ControlCommandTest, IfTestsReadTheGameState) {
  TTestProject& project = runtime.project;
  TObjectHandle garden = project.Scene("Garden");
  TObjectHandle hero = project.Character("Hero", project.scene);
  TObjectHandle gardener = project.Character("Gardener", garden);
  TObjectHandle door = project.Object(project.scene, "Door");
  TObjectHandle key = project.Object(project.scene, "Key");
  // Marks the key as an item, so current-object mode 3 passes for it and mode 2 (a plain object)
  // does not.
  key.SetBool(ObjectIsItem, true, kWriteOnChange);
  // Both buttons are made without an owner; they only need to be distinct objects for IfCommand.
  TObjectHandle look = project.game.CreateObject(eButtons, {}, -1);
  TObjectHandle take = project.game.CreateObject(eButtons, {}, -1);
  // The game's standard language becomes the text language, so IfLanguage passes for english and
  // fails for german.
  TObjectHandle english = game.GetLink(GameStandardLanguage);
  TObjectHandle german = project.game.CreateObject(eLanguages, game, GameLanguages);
  SetTextLanguage(english);
  // Only these codes exist; mode 3 compares the slot in the part's fifth field, so slot 4 passes
  // and slot 5 fails.
  control.existing = {-1, -3, 4};

  // Returns a setUp that makes the given object current; the inner lambda copies object because
  // the outer parameter is gone by the time the setUp runs.
  const auto current = [&](const TObjectHandle& object) {
    return [&, object] { game.AddLink(GameCurrentObject, object, false); };
  };
  // setUp may be empty; it runs just before its case and its effect stays for the cases after it.
  struct TCase {
    const char* name;
    TPartSpec test;
    std::function<void()> setUp;
    bool passes;
  };
  // Order matters: the next two cases still have hero current from the first one, and each
  // current-object case without a setUp tests the object set before it (door, then key, then
  // gardener). Unknown modes 9 and 7 are expected to pass.
  const std::vector<TCase> cases = {
      {"current character", {eCmdIfCurrentCharacter, hero}, [&] { game.AddLink(GameCurrentCharacter, hero, false); }, true},
      {"other character", {eCmdIfCurrentCharacter, gardener}, {}, false},
      {"empty link with a current character", {eCmdIfCurrentCharacter}, {}, false},
      {"no current character", {eCmdIfCurrentCharacter}, [&] { game.ClearLink(GameCurrentCharacter, false); }, false},
      {"character in the shown scene", {eCmdIfCharacterInScene, hero}, {}, true},
      {"character in another scene", {eCmdIfCharacterInScene, gardener}, {}, false},
      {"character in the named scene", {eCmdIfCharacterInScene, gardener, garden}, {}, true},
      {"no character at all", {eCmdIfCharacterInScene}, {}, false},
      {"the current character by default", {eCmdIfCharacterInScene, door}, [&] { game.AddLink(GameCurrentCharacter, hero, false); },
       true},
      {"text language", {eCmdIfLanguage, english}, {}, true},
      {"other language", {eCmdIfLanguage, german}, {}, false},
      {"active command", {eCmdIfCommand, look}, [&] { game.AddLink(GameActiveCommand, look, false); }, true},
      {"other command", {eCmdIfCommand, take}, {}, false},
      {"empty command while one is active", {eCmdIfCommand}, {}, false},
      {"any object, none", {eCmdIfCurrentObject, {}, {}, 0}, current({}), false},
      {"no object, none", {eCmdIfCurrentObject, {}, {}, 1}, {}, true},
      {"any object", {eCmdIfCurrentObject, {}, {}, 0}, current(door), true},
      {"no object", {eCmdIfCurrentObject, {}, {}, 1}, {}, false},
      {"a plain object", {eCmdIfCurrentObject, {}, {}, 2}, {}, true},
      {"an item, on a plain object", {eCmdIfCurrentObject, {}, {}, 3}, {}, false},
      {"an item", {eCmdIfCurrentObject, {}, {}, 3}, current(key), true},
      {"a character, on an item", {eCmdIfCurrentObject, {}, {}, 4}, {}, false},
      {"a character", {eCmdIfCurrentObject, {}, {}, 4}, current(gardener), true},
      {"a plain object, on a character", {eCmdIfCurrentObject, {}, {}, 2}, {}, false},
      {"unknown object test", {eCmdIfCurrentObject, {}, {}, 9}, current({}), true},
      {"selected savegame", {eCmdIfSavegameExists, {}, {}, 0}, {}, true},
      {"savegame under the mouse", {eCmdIfSavegameExists, {}, {}, 1}, {}, false},
      {"any savegame", {eCmdIfSavegameExists, {}, {}, 2}, {}, true},
      {"slot 4", {eCmdIfSavegameExists, {}, {}, 3, 4}, {}, true},
      {"slot 5", {eCmdIfSavegameExists, {}, {}, 3, 5}, {}, false},
      {"unknown savegame test", {eCmdIfSavegameExists, {}, {}, 7}, {}, true},
  };
  // SCOPED_TRACE puts the case name on any failure reported in this iteration.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.setUp) c.setUp();
    EXPECT_EQ(Passes(c.test), c.passes);
  }
}

// Sets a condition through action parts, then tests it and a combination of it with IfCondition.
TEST_F(ControlCommandTest, ConditionsAreSetAndTested) {
  TObjectHandle open = build.Condition("Open", false);
  // A combination: made non-variable and linked to open, so SetCondition on it changes nothing
  // while IfCondition on it follows open.
  TObjectHandle both = runtime.project.game.CreateObject(eConditions, runtime.project.scene, SceneConditions);
  both.SetBool(ConditionIsVariable, false, kWriteOnChange);
  both.AddLink(ConditionCondition1, open, false);
  struct TCase {
    TPartSpec part;
    bool open;
  };
  // Run in order on the same open: mode 0 sets it true and mode 1 sets it false; mode 5, the
  // combination and an empty target leave it false.
  const std::vector<TCase> cases = {
      {{eCmdSetCondition, open, {}, 0}, true},
      {{eCmdSetCondition, open, {}, 1}, false},
      {{eCmdSetCondition, open, {}, 5}, false},
      {{eCmdSetCondition, both, {}, 0}, false},  // a combination is not set
      {{eCmdSetCondition, {}, {}, 0}, false},
  };
  for (const TCase& c : cases) {
    TActionBuilder::Frame(runtime.clock, 10);
    TGAction::AddRunningAction(build.Action("Set", {c.part}));
    TActionBuilder::Frame(runtime.clock, 10);
    // Only open is checked, so the combination case must also leave open untouched.
    EXPECT_EQ(open.GetBool(ConditionValue), c.open);
  }
  // open is false after the last case: mode 0 passes when the condition is true and mode 1 when it
  // is false.
  EXPECT_FALSE(Passes({eCmdIfCondition, open, {}, 0}));
  EXPECT_TRUE(Passes({eCmdIfCondition, open, {}, 1}));
  EXPECT_TRUE(Passes({eCmdIfCondition, {}, {}, 0})) << "an empty condition is true";
  // With open true, the combination passes as well.
  open.SetBool(ConditionValue, true, kWriteOnChange);
  EXPECT_TRUE(Passes({eCmdIfCondition, both, {}, 0}));
}

// Checks that each script part is bracketed by setting the global currentAction and resetting it
// to nil, and checks the chunk name each part runs under.
TEST_F(ControlCommandTest, ScriptsRunWithTheirActionAsCurrentAction) {
  TChunkScripts scripts;
  // The <br/> markers are expected back as newlines in the text that is run.
  TObjectHandle script = build.Script("Greeting", "print('a')<br/>print('b')<br/>");
  TObjectHandle unnamed = build.Script("", "x = 1");
  TObjectHandle action = build.Action("Run", {});
  build.Part(action, {eCmdExecuteScript, script});
  // A script part with no script: no calls are expected for it, not even the currentAction lines.
  build.Part(action, {eCmdExecuteScript});
  build.Part(action, {eCmdExecuteScript, unnamed});
  // An inline Lua part named Inline; its chunk is expected to be named by the action, a colon and
  // the part name.
  build.Part(action, {eCmdExecuteLuaString, {}, {}, 0, 0, 0, "y = 2"}, "Inline");
  TGAction* running = TGAction::AddRunningAction(action);
  // currentAction is expected to be the running action's active object, described the same way as
  // the recording describes it.
  const std::string active = TRecordingScripts::Describe(running->GetActiveObject());
  TActionBuilder::Frame(runtime.clock, 10);
  EXPECT_EQ(scripts.calls, (std::vector<std::string>{
                               "global currentAction " + active,
                               "run [Greeting] print('a')\nprint('b')\n",
                               "global currentAction nil",
                               "global currentAction " + active,
                               "run [] x = 1",
                               "global currentAction nil",
                               "global currentAction " + active,
                               "run [Run: Inline] y = 2",
                               "global currentAction nil",
                           }));
}

// Uses the real Lua state: both parts read currentAction while they run, and a function called
// after the frame finds it empty.
TEST_F(ControlCommandTest, TheScriptStateSeesTheRunningActionOnlyWhileItsPartRuns) {
  // The game's own state, closed again on the way out.
  InitLua(runtime.project.game, "");
  // The destructor closes Lua even when an ASSERT below ends the test early.
  struct TClose {
    ~TClose() { CloseLua(); }
  } close;
  TObjectHandle script = build.Script("Look", "seen = currentAction:getName()");
  TObjectHandle action = build.Action("Look around", {});
  build.Part(action, {eCmdExecuteScript, script});
  build.Part(action, {eCmdExecuteLuaString, {}, {}, 0, 0, 0, "seen = seen .. ', ' .. currentAction:getName()"});
  TGAction::AddRunningAction(action);
  TActionBuilder::Frame(runtime.clock, 10);
  // Seen adds ', then none' only when currentAction's name is empty at call time, which is after
  // both parts have finished.
  ASSERT_TRUE(LuaDoString("function Seen() return seen .. (currentAction:getName() == '' and ', then none' or '') end",
                          "test"));
  std::vector<TArgValue> results(1);
  results[0].SetKind(6);
  ASSERT_TRUE(LuaExecuteFunction("Seen", {}, results));
  // Each part appended the action's name, and currentAction had been reset afterwards.
  EXPECT_EQ(results[0].GetString(), "Look around, Look around, then none");
}

}  // namespace
