// The demo game's actions run in the action-part interpreter: the start
// action waits its pause before the hero speaks, and looking at the painting
// counts the looks in a value whose test picks the hero's answer.
#include <gtest/gtest.h>

#include "demoGameFile.h"
#include "baselib/composedfileManager.h"
#include "baselib/containerPasswords.h"
#include "ksplayer/actionCommandTable.h"
#include "ksplayer/actionGame.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "testsupport/fixed_clock.h"
#include "testsupport/test_game_control.h"

namespace {

using namespace xmlname;

class DemoActions : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LoadDemoGame(game));
  }
  void TearDown() override {
    TGAction::DeleteAllRunningActions();
    TComposedFileManager::CloseAll();
  }
  void Frame(int ms) {
    clock.Advance(ms);
    TGAction::ExecuteRunningActions();
    TGAction::RemoveFinishedActions();
  }
  // The parts' commands of the action, in order.
  static std::vector<int> Commands(const TObjectHandle& action) {
    TObjectList parts;
    action.GetLinksSorted(ActionActionParts, parts);
    std::vector<int> commands;
    for (const TObjectHandle& part : parts) commands.push_back(part.GetInt(ActionPartCommand));
    return commands;
  }
  static bool IsRunning(const TObjectHandle& action) { return TGAction::FindRunningAction(action) != nullptr; }

  TFixedClock clock{5000};
  TKestrovaneGame game;
  TTestGameControl control{&game};
};

TEST_F(DemoActions, TheStartActionPausesBeforeTheHeroSpeaks) {
  const TObjectHandle start = game.GetGameObject().GetLink(GameStartAction);
  ASSERT_EQ(Commands(start), (std::vector<int>{eCmdPause, eCmdWalkToObject, eCmdSetCharacterDirection, eCmdSayText}));
  TGAction::AddRunningAction(start);
  Frame(20);
  // Waits while the pause shows at most 800 ms.
  for (int waited = 0; waited <= 800; waited += 100) {
    EXPECT_TRUE(IsRunning(start)) << waited;
    Frame(100);
  }
  EXPECT_FALSE(IsRunning(start));
}

TEST_F(DemoActions, LookingAtThePaintingCountsTheLooks) {
  TObjectHandle painting, looks;
  ASSERT_TRUE(game.FindObjectByName("Painting", eObjects, &painting));
  ASSERT_TRUE(game.FindObjectByName("Painting looks", eValues, &looks));
  TObjectList actions;
  painting.GetLinks(ObjectActions, 0, actions);
  const TObjectHandle look = actions.at(0);
  EXPECT_EQ(looks.GetInt(ValueInt), 0);
  EXPECT_EQ(Commands(look),
            (std::vector<int>{eCmdSetValue, eCmdIfValue, eCmdSayText, eCmdElse, eCmdSayText, eCmdEndIf}));
  for (int time = 1; time <= 3; ++time) {
    TGAction::AddRunningAction(look);
    Frame(20);
    EXPECT_EQ(looks.GetInt(ValueInt), time);
  }
}

}  // namespace
