// The demo game's script, run as the game runs it: looking out of the
// study's window executes the script in the real script state with the
// player commands, which softens the music and starts the daydream.
#include <gtest/gtest.h>

#include "demoGameFile.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/scripting/playercommands.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "testsupport/fixed_clock.h"
#include "testsupport/log_capture.h"
#include "testsupport/recording_sound.h"
#include "testsupport/test_game_control.h"

namespace {

using namespace xmlname;

class DemoScript : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LoadDemoGame(game));
    RegisterPlayerCommands(game, "");
  }
  void TearDown() override {
    TGAction::DeleteAllRunningActions();
    ShutdownPlayerCommands();
    TComposedFileManager::CloseAll();
  }
  TFixedClock clock{5000};
  TKestrovaneGame game;
  TRecordingSound sound;
  TTestGameControl control{&game, &sound};
};

TEST_F(DemoScript, LookingOutOfTheWindowDaydreams) {
  TObjectHandle window;
  ASSERT_TRUE(game.FindObjectByName("Window", eObjects, &window));
  TObjectList actions;
  window.GetLinks(ObjectActions, 0, actions);
  const TObjectHandle look = actions.at(1);

  TLogCapture log;
  TGAction::AddRunningAction(look);
  clock.Advance(20);
  TGAction::ExecuteRunningActions();
  EXPECT_EQ(sound.CallsStartingWith("volumes"), std::vector<std::string>{"volumes 60 -1 -1 -1 -1"});
  EXPECT_EQ(sound.GetMusicVolume(), 60);
  // Started by the script (its words need no time without a text display).
  std::vector<std::string> started;
  for (const auto& action : TGAction::GetRunningActions()) started.push_back(action->GetDataObject().GetName().CStr());
  EXPECT_EQ(started, (std::vector<std::string>{"", "Daydream"}));
  EXPECT_EQ(log.Count(LOG_ERROR), 0u);
}

}  // namespace
