// Registration of the player commands: every command is a global function
// of its exact name with a registered syntax, counts as a built-in global,
// and goes with the shutdown; what a call that does not fit raises.
#include "ksplayer/scripting/playercommands.h"

#include "kscommon/scripting/command.h"
#include "playerCommandFixture.h"

namespace {

const std::vector<std::string> kPlayerCommandNames = {
    "startAction",      "stopAction",         "startAnimation",       "stopAnimation",          "getVolume",
    "setVolume",        "getCursorPos",       "setCursorPos",         "createScreenshot",       "registerEventHandler",
    "unregisterEventHandler", "registerHookFunction", "getSteamStat", "setSteamStat",          "resetSteamStats",
    "getSteamAchievement", "setSteamAchievement", "startDefaultBrowser", "getProperty",           "startSound",
    "stopSound",        "getSoundId",         "getSoundProperty",     "setSoundProperty",       "toggleSoundPause",
    "setWindowTitle",   "getWindowBrightness", "setWindowBrightness", "ReplaceGame",
};

class PlayerCommands : public TPlayerCommandTest {};

TEST_F(PlayerCommands, EveryCommandIsABuiltinFunction) {
  ASSERT_EQ(kPlayerCommandNames.size(), 29u);
  for (const std::string& name : kPlayerCommandNames) {
    EXPECT_EQ(Eval("return type(" + name + ")"), "\"function\"") << name;
    EXPECT_NE(FindCommandSyntax(name), nullptr) << name;
    EXPECT_TRUE(IsBuiltinGlobal(name)) << name;
  }
  EXPECT_EQ(CommandSyntaxMap().size(), 31u);  // with getObject and getTime
  EXPECT_TRUE(IsBuiltinGlobal("getObject"));
  // Exactly this name: the lower-case one does not exist.
  EXPECT_EQ(Eval("return type(replaceGame)"), "\"nil\"");
}

TEST_F(PlayerCommands, CallsThatDoNotFitRaise) {
  const std::vector<TCommandCall> calls = {
      {"getSteamStat()", "error: snippet:1: Invalid syntax for command getSteamStat"},
      {"setVolume(0)", "error: snippet:1: Invalid syntax for command setVolume"},
      {"startAction('Actions[Nowhere]')", "error: snippet:1: Invalid syntax for command startAction"},
      {"ReplaceGame('kespath:nothing.kes')", "error: snippet:1: Failed to execute command ReplaceGame"},
      {"local v = stopAction(emptyObject); return v", "nil"},
  };
  for (const TCommandCall& call : calls) EXPECT_EQ(Eval(call.code), call.expected) << call.code;
}

TEST_F(PlayerCommands, ShutdownClosesTheStateAndTheRegistry) {
  ShutdownPlayerCommands();
  EXPECT_EQ(GetLuaState(), nullptr);
  EXPECT_TRUE(CommandSyntaxMap().empty());
  EXPECT_EQ(GetCommandQueue(), nullptr);
  // The fixture shuts down once more: harmless.
  RegisterPlayerCommands(runtime.project.game, "/home/u/.local/share/Co/Game");
  L = GetLuaState();
  DefineShowFunction(L);
  EXPECT_EQ(Eval("return localAppDir"), "\"/home/u/.local/share/Co/Game\"");
}

}  // namespace
