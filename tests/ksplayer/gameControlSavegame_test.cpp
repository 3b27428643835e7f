// The game control around a savegame: what it writes into the project
// before a save, and the rebuild after a state was loaded: the saved scene
// shown again, and the scripts' handlers and globals back in a fresh script
// state.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <fstream>

#include "baselib/composedentry.h"
#include "baselib/composedfile.h"
#include "baselib/composedfileManager.h"
#include "baselib/containerPasswords.h"
#include "baselib/xmlStringWriter.h"
#include "kscommon/scripting/kesLua.h"
#include "kscommon/scripting/scriptServices.h"
#include "kstables/kestrovaneGame.h"
#include "ksplayer/actionGame.h"
#include "ksplayer/animationGame.h"
#include "testGame.h"
#include "testsupport/log_capture.h"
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
  // A savegame container as a save writes it; without state, one whose
  // only entry is something else.
  static bool WriteSavegameFile(TKestrovane& project, const std::filesystem::path& file, bool withState = true) {
    TXMLStringWriter writer;
    writer.SetFileName("kst_savedata1.xml");
    if (withState && !project.SaveToWriter(writer)) return false;
    if (!withState) writer.GetBuffer().AppendString("thumbnail");
    TComposedFile container;
    container.Reset(-1, kKindSavegame, true);
    std::string name;
    if (!container.AddBuffer(writer.GetBuffer(), withState ? "kst_savedata1.xml" : "kst_savepic1.webp", name, 0))
      return false;
    return container.WriteToDisk(file, TContainerPasswords::Savegame());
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

// The load of a savegame file: what must hold before anything changes, and
// a load asked for while a frame runs (as from a script handler or an
// action) waiting for the start of the next frame.
TEST_F(GameControlSavegame, SavegameFilesLoadWhenWholeAndBetweenFrames) {
  ASSERT_TRUE(run.Start(game.Write()));
  TKestrovaneGame& project = static_cast<TKestrovaneGame&>(*run.control->GetGameData());
  InitLua(project, "");
  ASSERT_TRUE(LuaDoString("saved = 'yes'", "=t"));
  run.control->PrepareSave();
  TScratchDir dir;
  ASSERT_TRUE(WriteSavegameFile(project, dir / "savegame01.dat"));
  ASSERT_TRUE(WriteSavegameFile(project, dir / "savegame02.dat", false));
  { std::ofstream(dir / "savegame03.dat") << "not a container"; }
  ASSERT_TRUE(LuaDoString("saved = 'no'", "=t"));

  struct TCase {
    const char* file;
    const char* storedGame;
    bool loads;
  };
  const std::vector<TCase> cases = {
      {"savegame03.dat", "", false},
      {"savegame02.dat", "", false},
      {"savegame01.dat", "../elsewhere.kpf", false},
      {"savegame01.dat", "missing.kes", false},
      {"savegame01.dat", "game.kpf", true},  // the running game's own file: no switch
      {"savegame01.dat", "", true},
  };
  for (const TCase& row : cases) {
    TLogCapture log;
    ASSERT_TRUE(LuaDoString("saved = 'no'", "=t"));
    EXPECT_EQ(run.control->LoadSavegameFile(dir / row.file, row.storedGame), row.loads) << row.file << row.storedGame;
    EXPECT_EQ(Global("saved"), row.loads ? "yes" : "no") << row.file << row.storedGame;
    EXPECT_EQ(run.control->GetGameData(), &project) << "the running game stays";
    EXPECT_FALSE(run.control->IsLoadingSavegame());
  }

  // Asked for inside a frame: nothing changes until the next frame starts.
  static THGameControl* control;
  static std::filesystem::path file;
  control = run.control.get();
  file = dir / "savegame01.dat";
  lua_register(GetLuaState(), "loadSavegame", [](lua_State*) {
    control->LoadSavegameFile(file, "");
    return 0;
  });
  ASSERT_TRUE(LuaDoString("saved = 'no'", "=t"));
  run.control->AddMainLoopHandler("loadSavegame");
  run.Frame(20);
  EXPECT_EQ(Global("saved"), "no");
  run.control->RemoveMainLoopHandler("loadSavegame");
  run.Frame(20);
  EXPECT_EQ(Global("saved"), "yes");
}

}  // namespace
