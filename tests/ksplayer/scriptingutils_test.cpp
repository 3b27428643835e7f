// The game's definition scripts run at start, in link order, each under its
// name; execution scripts wait for their action parts.
#include "ksplayer/scriptingutils.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include "datastruct/kestrovane.h"
#include "kscommon/scripting/kesLua.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "testsupport/log_capture.h"

namespace {

using namespace xmlname;

class DefinitionScripts : public ::testing::Test {
 protected:
  DefinitionScripts() {
    // Set for each test and cleared in the destructor.
    TKestrovane::SetNoNamesFlag(true);
    // Lua must be up before any script runs. The destructor closes it so each test starts with
    // fresh globals.
    InitLua(project, "");
  }
  ~DefinitionScripts() override {
    CloseLua();
    TKestrovane::SetNoNamesFlag(false);
  }
  TObjectHandle AddScript(const char* name, int type, const char* text) {
    // Scripts are linked to the game object under GameScriptLinks, in creation order, which is the
    // order the runner follows.
    TObjectHandle script = project.CreateObject(eScripts, project.GetGameObject(), GameScriptLinks);
    script.SetName(TUtf8String(name));
    script.SetInt(ScriptType, type, kWriteOnChange);
    script.SetString(ScriptScript, text, kWriteOnChange);
    return script;
  }
  std::string Global(const char* name) {
    lua_getglobal(GetLuaState(), name);
    // lua_tostring turns numbers into text and answers null for other types, which is reported as
    // "nil".
    std::string value = lua_tostring(GetLuaState(), -1) ? lua_tostring(GetLuaState(), -1) : "nil";
    lua_pop(GetLuaState(), 1);
    return value;
  }

  TKestrovaneGame project;
};

TEST_F(DefinitionScripts, RunInLinkOrderUnderTheirNames) {
  AddScript("Setup", 1, "order = 'setup'<br/>lines = 2");
  AddScript("OnUse", 0, "order = order .. ',use'");
  AddScript("Broken", 1, "error('bad definition')");
  AddScript("More", 1, "order = order .. ',more'");
  TLogCapture log;
  // Two ran: Setup and More. OnUse is type 0, and Broken fails, so neither counts.
  EXPECT_EQ(RunDefinitionScripts(project), 2);
  EXPECT_EQ(Global("order"), "setup,more");
  EXPECT_EQ(Global("lines"), "2");
  // A failing script names itself in its message; the next ones still run.
  EXPECT_TRUE(log.HasError("Script 'Broken' failed: [string \"Broken\"]:1: bad definition"));
}

TEST_F(DefinitionScripts, ScriptSourceTurnsLineBreakTags) {
  TObjectHandle script = AddScript("Lines", 0, "a = 1<br/>b = 2<br/><br/>");
  // Each <br/> becomes a newline, including two in a row and one at the end.
  EXPECT_EQ(GetScriptSource(script), "a = 1\nb = 2\n\n");
  EXPECT_TRUE(RunScriptObject(script));
  EXPECT_EQ(Global("b"), "2");
  // A null handle gives an empty source.
  EXPECT_EQ(GetScriptSource(TObjectHandle()), "");
}

TEST_F(DefinitionScripts, NothingRunsWithoutAState) {
  AddScript("Setup", 1, "x = 1");
  // With the Lua state closed, no definition script runs and the count is 0.
  CloseLua();
  EXPECT_EQ(RunDefinitionScripts(project), 0);
}

}  // namespace
