// The demo game's actions run in the action-part interpreter: the start
// action waits its pause before the hero speaks, looking at the painting
// counts the looks in a value whose test picks the hero's answer, the key
// clicks in the lock, and butterflies fly while the hero speaks of them.
#include <gtest/gtest.h>

#include "baselib/composedfileManager.h"
#include "baselib/containerPasswords.h"
#include "demoGameFile.h"
#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/animations/animationGame.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "kstables/text.h"
#include "modellib/modelCache.h"
#include "testsupport/fixed_clock.h"
#include "testsupport/recording_sound.h"
#include "testsupport/test_game_control.h"

namespace {

using namespace xmlname;

// Records the lines the hero is given to say; while holdTexts is set, a line
// stays active until the test lets it go.
class TDemoControl : public TTestGameControl {
 public:
  using TTestGameControl::TTestGameControl;
  std::vector<std::string> said;
  bool holdTexts = false;

  void ShowText(const TObjectHandle& text, TGCharacter*, int, const TObjectHandle&, const TPoint&) override {
    said.push_back(TTText(text).GetText());
  }
  bool IsTextActive(const TObjectHandle&) override { return holdTexts; }
};

class DemoActions : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LoadDemoGame(game));
    SetTextLanguage(game.GetGameObject().GetLink(GameStandardLanguage));
  }
  void TearDown() override {
    TGAction::DeleteAllRunningActions();
    TGAnimation::DeleteAllRunningAnimations();
    // The model cache is the process's: what this test asked of it is not
    // the next test's.
    TModelCache::Destroy();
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
  TObjectHandle Named(const char* name, int table) const {
    TObjectHandle found;
    EXPECT_TRUE(game.FindObjectByName(name, table, &found)) << name;
    return found;
  }

  TFixedClock clock{5000};
  TKestrovaneGame game;
  TRecordingSound sound;
  TDemoControl control{&game, &sound};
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

TEST_F(DemoActions, TheKeyClicksInTheLockAndButterfliesFlyWhileTheHeroSpeaks) {
  const TObjectHandle key = Named("Brass key", eObjects);
  TObjectList doorActions;
  Named("Door", eObjects).GetLinks(ObjectActions, 0, doorActions);
  for (const TObjectHandle& action : doorActions)
    if (action.GetLink(ActionFixture) == key) TGAction::AddRunningAction(action);
  Frame(20);
  ASSERT_EQ(sound.CallsStartingWith("play").size(), 1u);
  EXPECT_NE(sound.calls[0].find("lock_click"), std::string::npos) << sound.calls[0];
  EXPECT_NE(sound.calls[0].find(" vol 90 bal 60 loop 0 "), std::string::npos) << sound.calls[0];
  EXPECT_EQ(control.said, std::vector<std::string>{"Click! The door is unlocked."});

  const TObjectHandle flowers = Named("Flowers", eObjects);
  const TObjectHandle butterflies = Named("Butterflies", eAnimations);
  TObjectList flowerActions;
  flowers.GetLinks(ObjectActions, 0, flowerActions);
  TObjectHandle use;
  for (const TObjectHandle& action : flowerActions)
    if (Commands(action).front() == eCmdStartStopAnimation) use = action;
  control.holdTexts = true;
  TGAction::AddRunningAction(use);
  Frame(20);
  EXPECT_TRUE(TGAnimation::IsAnimationRunning(butterflies));
  Frame(500);
  EXPECT_TRUE(TGAnimation::IsAnimationRunning(butterflies));
  EXPECT_EQ(control.said.back(), "I brush the flowers... and butterflies fly up!");
  control.holdTexts = false;
  Frame(20);
  EXPECT_FALSE(TGAnimation::IsAnimationRunning(butterflies));
  EXPECT_FALSE(IsRunning(use));
}

}  // namespace
