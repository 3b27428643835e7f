// Save, change the game, load: what the runtime built so far comes back as
// it was: a running action in the middle of its pause, an animation in the
// middle of a frame, a character's items and the inventory's scroll
// position, and the state of texts and walks that their run-time objects
// will take up. The save and the load go through real savegame files; the
// steps around them are those the game control takes.
#include <gtest/gtest.h>

#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/animations/animationObject.h"
#include "ksplayer/interfaces/interfaceEvth.h"
#include "ksplayer/interfaces/itemGame.h"
#include "ksplayer/interfaces/uiFixture.h"
#include "ksplayer/menuPause.h"
#include "ksplayer/savegames/savegameDirectory.h"
#include "ksplayer/savegames/savegameManaged.h"
#include "ksplayer/savegames/savegameState.h"
#include "testsupport/action_builder.h"

namespace {

using namespace xmlname;

class SavegameRoundTripTest : public ::testing::Test {
 protected:
  SavegameRoundTripTest() : build(project) { InitSavegameDirectory(scratch.Path() / "Savegames"); }
  ~SavegameRoundTripTest() override { InitSavegameDirectory(std::filesystem::path()); }

  // What the game control does before it writes the state.
  void Save(TMSavegame& savegame) {
    TGAction::PrepareRunningActionsForSave();
    TGAnimation::PrepareRunningAnimationsForSave();
    ASSERT_TRUE(WriteSavegame(project.game, savegame));
  }
  // And what it does after it has read it.
  void Load(TMSavegame& savegame, THInterface& inventory) {
    ASSERT_TRUE(ReadSavegameState(project.game, savegame.GetFileName()));
    MenuPauseStopwatch().Restart();
    inventory.DeleteItems();
    TGAction::LoadActions();
    TGAnimation::LoadAnimations();
    TObjectList items;
    hero.GetLinks(CharacterItems, 0, items);
    inventory.SetItems(items);
    inventory.Restore();
  }
  void Frame(int ms) {
    ui.runtime.clock.Advance(ms);
    TGAnimation::UpdateRunningAnimations();
    TGAction::ExecuteRunningActions();
    TGAction::RemoveFinishedActions();
  }
  int Frame(const TObjectHandle& animation) {
    const TGAnimation* running = TGAnimation::FindRunningAnimationByObject(animation);
    return running ? running->GetActiveObject().GetInt(AnimationCurrentSpriteIndex) : -1;
  }

  TUiFixture ui;
  TTestProject& project = ui.runtime.project;
  TActionBuilder build;
  TScratchDir scratch;
  TObjectHandle hero = project.Character("Hero", project.scene);
};

TEST_F(SavegameRoundTripTest, TheGameComesBackAsItWasSaved) {
  project.gameObject.AddLink(GameCurrentCharacter, hero, false);
  // An action waiting in a pause of a second, 400 ms in.
  TObjectHandle done = build.Value("Done", 0);
  TObjectHandle waiting = build.Action("Wait", {{eCmdPause, {}, {}, 1000}, {eCmdSetValue, done, {}, 0, 1}});
  TGAction::AddRunningAction(waiting);
  // A door opening, 100 ms a frame, endlessly.
  TObjectHandle door = project.Object(project.scene, "Door");
  TObjectHandle opening = project.Animation(door, ObjectAnimations, "Opening", project.Frames({"o1", "o2", "o3", "o4"}));
  ASSERT_NE(StartAnimationObject(opening, false), nullptr);
  Frame(10);  // the action starts its pause
  // On to the start of a frame, then 40 ms into it.
  int pauseMs = 0;
  for (const int first = Frame(opening); Frame(opening) == first && pauseMs < 200; ++pauseMs) Frame(1);
  const int savedFrame = Frame(opening);
  Frame(40);
  pauseMs += 40;
  ASSERT_EQ(Frame(opening), savedFrame);
  // Five items, the inventory at its second page.
  TObjectHandle bag = project.Interface("Bag");
  bag.SetSprite(InterfaceSprite, ui.Sprite("bag", {0, 0}, 200, 60), kWriteOnChange);
  bag.SetInt(InterfaceScrollStepSize, 3, kWriteOnChange);
  for (int i = 0; i < 3; ++i) project.Button(bag, "Slot", 0);
  TObjectList items;
  for (int i = 0; i < 5; ++i) items.push_back(project.Item("Item " + std::to_string(i)));
  hero.SetLinks(CharacterItems, items, false);
  THInterface inventory(bag);
  inventory.SetItems(items);
  bag.SetInt(InterfaceItemsScrollPosition, 3, kWriteNotify);
  // The state texts and walks keep in their objects.
  TObjectHandle line = project.game.CreateActiveObject(eActiveTexts, ui.Text("Hello"));
  line.SetString(TextCurrentText, "Hello", kWriteOnChange);
  line.SetInt(TextTimeElapsed, 700, kWriteOnChange);
  hero.SetPoint(CharacterPosition, TPoint{100, 200}, kWriteOnChange);
  hero.SetPoint(CharacterDestination, TPoint{300, 220}, kWriteOnChange);

  const TObjectId lineId = line.GetObjectId();
  TMSavegame savegame(true, 1, 0, 0);
  Save(savegame);

  // Everything goes on and changes.
  for (int i = 0; i < 10; ++i) Frame(100);
  ASSERT_EQ(done.GetInt(ValueInt), 1);
  ASSERT_FALSE(TActionBuilder::IsListed(waiting));
  hero.SetLinks(CharacterItems, {items[0]}, true);
  inventory.SetItems({items[0]});
  line.SetInt(TextTimeElapsed, 2000, kWriteOnChange);
  hero.SetPoint(CharacterPosition, TPoint{300, 220}, kWriteOnChange);

  Load(savegame, inventory);
  EXPECT_EQ(done.GetInt(ValueInt), 0);  // the value is state too
  // The frame has 60 ms left, the pause what it had.
  EXPECT_EQ(Frame(opening), savedFrame);
  Frame(59);
  EXPECT_EQ(Frame(opening), savedFrame);
  Frame(1);
  EXPECT_EQ(Frame(opening), (savedFrame + 1) % 4);
  Frame(1000 - pauseMs - 60);
  EXPECT_EQ(done.GetInt(ValueInt), 0);
  EXPECT_TRUE(TActionBuilder::IsListed(waiting));
  Frame(1);
  EXPECT_EQ(done.GetInt(ValueInt), 1);
  EXPECT_EQ(inventory.GetItems().size(), 5u);
  EXPECT_EQ(bag.GetInt(InterfaceItemsScrollPosition), 3);
  EXPECT_EQ(inventory.ItemOnSlot(0)->GetHandle(), items[3]);
  EXPECT_TRUE(inventory.GetItems()[4]->IsActive());
  EXPECT_FALSE(inventory.GetItems()[2]->IsActive());
  TObjectHandle restoredLine;
  ASSERT_TRUE(project.game.GetObject(lineId, &restoredLine, false));
  EXPECT_EQ(restoredLine.GetInt(TextTimeElapsed), 700);
  EXPECT_EQ(restoredLine.GetString(TextCurrentText), "Hello");
  EXPECT_EQ(hero.GetPoint(CharacterPosition), (TPoint{100, 200}));
  EXPECT_EQ(hero.GetPoint(CharacterDestination), (TPoint{300, 220}));
}

}  // namespace
