// The game control around a savegame: what it writes into the project
// before a save, and the rebuild after a state was loaded: the saved scene
// shown again, and the scripts' handlers and globals back in a fresh script
// state.
#include <gtest/gtest.h>
#include <lua.hpp>

#include "baselib/composedfileManager.h"
#include "kscommon/scripting/kesLua.h"
#include "kscommon/scripting/scriptServices.h"
#include "kstables/kestrovaneGame.h"
#include "ksplayer/actionGame.h"
#include "ksplayer/animationGame.h"
#include "testGame.h"
#include "testsupport/savegame_file.h"

namespace {

using namespace xmlname;

class GameControlSavegame : public ::testing::Test {
 protected:
  ~GameControlSavegame() override {
    CloseLua();
    TGAction::DeleteAllRunningActions();
    TGAnimation::SetStartedHandler({});
    TComposedFileManager::CloseAll();
  }
  std::string Global(const char* name) {
    lua_State* L = GetLuaState();
    lua_getglobal(L, name);
    std::string value = lua_isstring(L, -1) ? lua_tostring(L, -1) : "nil";
    lua_pop(L, 1);
    return value;
  }
  TTestGame game;
  TGameControlRun run;
};

TEST_F(GameControlSavegame, AStateSavedAndLoadedBringsBackSceneAndScripts) {
  TObjectHandle garden = game.project.Scene("Garden");
  ASSERT_TRUE(run.Start(game.Write()));
  TKestrovaneGame& project = static_cast<TKestrovaneGame&>(*run.control->GetGameData());
  InitLua(project, "");
  ASSERT_TRUE(LuaDoString("visits = 3; notes = {first = 'rose'}; function tick() visits = visits + 1 end", "=t"));
  run.control->AddMainLoopHandler("tick");
  run.control->AddMouseEventHandler("tick", {4, 2});
  TGAnimation::SetStartedHandler("tick");
  TObjectHandle gameObject = run.GameObject();
  const TObjectHandle shown = gameObject.GetLink(GameCurrentScene);

  run.control->PrepareSave();
  EXPECT_EQ(gameObject.GetString(GameRegisteredEventHandlers),
            "mainLoop:tick;mouseEvent:tick|4|2;animationStarted:tick;animationStopped:;textStarted:;textStopped:");
  TScratchDir dir;
  ASSERT_TRUE(WriteSavegameState(project, dir / "state.kbin"));

  // The game goes on elsewhere; then the savegame is loaded into a fresh
  // script state, as after a start with a savegame.
  gameObject.AddLink(GameCurrentScene, garden, false);
  run.control->RemoveMainLoopHandler("tick");
  run.control->SetMouseEventHandlers({});
  InitLua(project, "");
  ASSERT_TRUE(LuaDoString("function tick() visits = visits + 10 end", "=t"));
  ASSERT_TRUE(project.LoadSavegame(dir / "state.kbin", ""));
  run.control->RestoreGameState();

  EXPECT_EQ(gameObject.GetLink(GameCurrentScene), shown);
  EXPECT_EQ(run.control->GetMainLoopHandlers(), std::vector<std::string>{"tick"});
  ASSERT_EQ(run.control->GetMouseEventHandlers().size(), 1u);
  EXPECT_EQ(run.control->GetMouseEventHandlers()[0].codes, (std::vector<int>{4, 2}));
  EXPECT_EQ(Global("visits"), "3");
  run.Frame(20);  // the restored mainLoop handler runs in the frame
  EXPECT_EQ(Global("visits"), "13");
  EXPECT_EQ(project.GetObjectCount(eScriptVariables), 0);
}

}  // namespace
