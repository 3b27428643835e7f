// A character's field reactions, placing, comments, items and savegame
// state: writes from outside start, stop and redirect it; comment sets
// become buckets by command (group commands included); items move between
// characters; a walk interrupted by a save goes on after the load; and
// positions from scripts and savegames are held to the runtime's range.
#include <gtest/gtest.h>

#include <limits>

#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/characters/characterFixture.h"
#include "kstables/character.h"
#include "testsupport/action_builder.h"
#include "testsupport/log_capture.h"
#include "testsupport/savegame_file.h"

namespace {

using namespace xmlname;

class CharacterStateTest : public CharacterFixture {
 protected:
  void SetUp() override { WaySystem({{0, 0}, {1000, 0}, {1000, 600}, {0, 600}}); }

  TObjectHandle Command(const std::string& name, int type = 3) {
    TObjectHandle made = runtime.project.game.CreateObject(eButtons, {}, -1);
    made.SetName(TUtf8String(name));
    made.SetInt(ButtonType, type, kWriteOnChange);
    return made;
  }
  TObjectHandle Text(const std::string& name) {
    TObjectHandle made = runtime.project.game.CreateObject(eTexts, {}, -1);
    made.SetName(TUtf8String(name));
    return made;
  }
  void Entry(TObjectHandle& set, const TObjectHandle& command, const TObjectHandle& text) {
    TObjectHandle entry = runtime.project.game.CreateObject(eCommentSetEntries, set, CommentSetEntries);
    entry.AddLink(CommentSetEntryText, text, false);
    if (!command.IsEmpty()) entry.AddLink(CommentSetEntryCommand, command, false);
  }
};

TEST_F(CharacterStateTest, FieldWritesStartStopAndRedirect) {
  THCharacter* hero = AddCharacter("Hero", {100, 400});
  TObjectHandle data = hero->GetHandle();
  // State 3 written from outside does nothing; 2 stops a walk.
  data.SetInt(CharacterState, eCharacterWalking, kWriteNotify);
  EXPECT_FALSE(hero->IsMoving());
  Write(data, CharacterDestination, {500, 400});
  Frame(100);
  data.SetInt(CharacterState, eCharacterStanding, kWriteNotify);
  EXPECT_FALSE(hero->IsMoving());
  EXPECT_EQ(data.GetPoint(CharacterDestination), data.GetPoint(CharacterPosition));

  // A position written from outside puts it there, standing, and the view
  // may follow it.
  Write(data, CharacterDestination, {500, 400});
  Write(data, CharacterPosition, {700, 200});
  EXPECT_FALSE(hero->IsMoving());
  EXPECT_EQ(hero->GetPosition(), (TPoint{700, 200}));
  EXPECT_EQ(control.CallsStartingWith("follow"), (std::vector<std::string>{"follow Hero"}));

  // A destination object: walked to, faced on arrival; a destination
  // written later clears it.
  TObjectHandle chest = runtime.project.Object(runtime.project.scene, "Chest", {800, 200});
  chest.SetInt(ObjectDirection, 90, kWriteOnChange);
  data.AddLink(CharacterDestinationObject, chest, true);
  EXPECT_EQ(data.GetPoint(CharacterDestination), (TPoint{800, 200}));
  EXPECT_TRUE(hero->IsMoving());
  for (int i = 0; i < 20 && hero->IsMoving(); ++i) Frame(100);
  EXPECT_EQ(hero->GetPosition(), (TPoint{800, 200}));
  EXPECT_EQ(data.GetInt(CharacterDirection), 90);
  EXPECT_TRUE(data.GetLink(CharacterDestinationObject).IsEmpty());
  data.AddLink(CharacterDestinationObject, chest, true);
  Write(data, CharacterDestination, {100, 100});
  EXPECT_TRUE(data.GetLink(CharacterDestinationObject).IsEmpty());

  // Visibility at once, or faded.
  data.SetInt(CharacterVisibility, 40, kWriteNotify);
  EXPECT_FLOAT_EQ(hero->GetAlpha(), 0.4f);
  data.SetInt(CharacterTimeToDestVisibility, 1000, kWriteOnChange);
  data.SetInt(CharacterDestVisibility, 100, kWriteNotify);
  runtime.clock.Advance(500);
  hero->Draw();
  EXPECT_FLOAT_EQ(hero->GetAlpha(), 0.7f);
  EXPECT_EQ(data.GetInt(CharacterVisibility), 70);  // kept for savegames

  // The active command becomes the game's.
  TObjectHandle look = Command("Look");
  data.AddLink(CharacterActiveCommand, look, true);
  EXPECT_EQ(runtime.project.gameObject.GetLink(GameActiveCommand), look);
  // Inactive: not hit, main animation gone.
  data.SetBool(CharacterActive, false, kWriteNotify);
  EXPECT_FALSE(hero->IsActive());
  EXPECT_EQ(hero->GetMainAnimation(), nullptr);
}

TEST_F(CharacterStateTest, SceneWrittenFromOutsideMovesTheCharacterToTheFirstObject) {
  THCharacter* hero = AddCharacter("Hero", {200, 400});
  THCharacter* gardener = AddCharacter("Gardener", {100, 400});
  TObjectHandle garden = runtime.project.Scene("Garden");
  runtime.project.Object(garden, "Gate", {40, 300});
  runtime.project.Object(garden, "Bench", {500, 300});
  control.shownScene.ShowSceneRegistered(runtime.project.scene, false);
  ASSERT_EQ(control.shownScene.GetCharacterList().size(), 2u);

  // Another character goes alone, out of the shown scene's list.
  DataOf(gardener).AddLink(CharacterScene, garden, true);
  EXPECT_EQ(DataOf(gardener).GetLink(CharacterScene), garden);
  EXPECT_EQ(gardener->GetPosition(), (TPoint{40, 300}));
  EXPECT_EQ(DataOf(gardener).GetPoint(CharacterPosition), (TPoint{40, 300}));
  EXPECT_EQ(gardener->GetMainAnimation(), nullptr);  // not shown: shows nothing
  EXPECT_EQ(control.shownScene.GetCharacterList(), (std::vector<TGCharacter*>{hero}));

  // The current character takes the game along.
  DataOf(hero).AddLink(CharacterScene, garden, true);
  EXPECT_EQ(runtime.project.gameObject.GetLink(GameCurrentScene), garden);
  EXPECT_EQ(hero->GetPosition(), (TPoint{40, 300}));
  EXPECT_EQ(control.shownScene.GetCharacterList().size(), 2u);
  EXPECT_NE(gardener->GetMainAnimation(), nullptr);
}

TEST_F(CharacterStateTest, CommentsComeFromTheBucketOfTheCommand) {
  THCharacter* hero = AddCharacter("Hero", {100, 400});
  TObjectHandle look = Command("Look");
  TObjectHandle take = Command("Take");
  TObjectHandle push = Command("Push");
  TObjectHandle pull = Command("Pull");
  TObjectHandle handle = Command("Handle", 5);  // a group of push and pull
  handle.AddLink(ButtonGroup, push, false);
  handle.AddLink(ButtonGroup, pull, false);
  TObjectHandle set = runtime.project.game.CreateObject(eCommentSets, hero->GetHandle(), CharacterCommentSets);
  Entry(set, look, Text("Nothing special"));
  Entry(set, {}, Text("Hmm"));
  Entry(set, handle, Text("Too heavy"));
  Entry(set, pull, Text("It does not move"));
  Entry(set, look, Text("Just that"));
  DataOf(hero).AddLink(CharacterCurrentCommentSet, set, true);

  const auto& buckets = hero->GetCommentBuckets();
  ASSERT_EQ(buckets.size(), 4u);  // default, look, handle, pull
  EXPECT_TRUE(buckets[0].command.IsEmpty());
  EXPECT_EQ(buckets[0].texts.size(), 1u);
  EXPECT_EQ(buckets[1].texts.size(), 2u);

  struct TCase {
    TObjectHandle command;
    std::vector<std::string> possible;
  };
  const std::vector<TCase> cases = {
      {look, {"Nothing special", "Just that"}},
      {take, {"Hmm"}},                // no own bucket: the default
      {push, {"Too heavy"}},          // through its group
      {pull, {"Too heavy"}},          // the group's bucket comes first
  };
  // Spoken in the game's text alignment.
  runtime.project.gameObject.SetInt(GameTextAlignment, 2, kWriteOnChange);
  for (const TCase& c : cases) {
    for (int i = 0; i < 6; ++i) {
      control.calls.clear();
      hero->SayComment(c.command);
      ASSERT_EQ(control.calls.size(), 1u);
      bool known = false;
      for (const std::string& text : c.possible) known |= control.calls[0] == "text " + text + " by Hero align 2";
      EXPECT_TRUE(known) << control.calls[0];
    }
  }
  // Without a comment set only the empty default bucket is left.
  DataOf(hero).ClearLink(CharacterCurrentCommentSet, true);
  control.calls.clear();
  hero->SayComment(look);
  EXPECT_TRUE(control.calls.empty());
}

TEST_F(CharacterStateTest, ItemsMoveBetweenCharacters) {
  THCharacter* hero = AddCharacter("Hero", {100, 400});
  THCharacter* friendly = AddCharacter("Friend", {200, 400});
  TObjectHandle key = runtime.project.Object(runtime.project.scene, "Key");
  TObjectHandle coin = runtime.project.Object(runtime.project.scene, "Coin");
  TTCharacter(hero->GetHandle()).AddItems({key, coin});
  TObjectEvent given(kEventLeftClick, {}, key, false, hero);

  // A character without interfaces takes nothing; nor does one given its own.
  EXPECT_FALSE(friendly->ReceiveItem(given));
  TObjectHandle bar = runtime.project.game.CreateObject(eInterfaces, runtime.project.gameObject, GameInterfaces);
  DataOf(friendly).AddLink(CharacterInterfaces, bar, false);
  DataOf(hero).AddLink(CharacterInterfaces, bar, false);
  EXPECT_FALSE(hero->ReceiveItem(given));
  EXPECT_TRUE(friendly->ReceiveItem(given));
  TObjectList items;
  friendly->GetHandle().GetLinks(CharacterItems, 0, items);
  EXPECT_EQ(items, (TObjectList{key}));
  hero->GetHandle().GetLinks(CharacterItems, 0, items);
  EXPECT_EQ(items, (TObjectList{coin}));

  friendly->GiveAllItems(hero->GetHandle());
  hero->GetHandle().GetLinks(CharacterItems, 0, items);
  EXPECT_EQ(items, (TObjectList{coin, key}));
  EXPECT_EQ(friendly->GetHandle().GetListSize(CharacterItems), 0);
  EXPECT_FALSE(TGCharacter::MoveItemBetweenCharacters(hero->GetHandle(), {}, key));
}

TEST_F(CharacterStateTest, WalkInterruptedByASaveCompletesAfterTheLoad) {
  // Around a pond, so the walk needs its path again after the load.
  TObjectHandle ways = WaySystem({{0, 0}, {1000, 0}, {1000, 600}, {0, 600}, {-10000, -10000}, {300, 200}, {700, 200},
                                  {700, 500}, {300, 500}});
  runtime.project.Relate(runtime.project.WayPoint(ways, {250, 150}), runtime.project.WayPoint(ways, {750, 150}));
  THCharacter* hero = AddCharacter("Hero", {200, 350});
  TObjectHandle data = hero->GetHandle();
  TActionBuilder build(runtime.project);
  TObjectHandle arrived = build.Value("Arrived", 0);
  TObjectHandle walk = build.Action("Walk", {{eCmdWalkToPoint, data, {}, 800, 350, 1}, {eCmdSetValue, arrived, {}, 0, 1}});
  TGAction::AddRunningAction(walk);
  for (int i = 0; i < 8; ++i) Frame(100);
  ASSERT_TRUE(hero->IsMoving());
  const TPoint savedAt = hero->GetPosition();

  const std::filesystem::path file = runtime.project.Dir() / "walk.dat";
  TGAction::PrepareRunningActionsForSave();
  TGAnimation::PrepareRunningAnimationsForSave();
  hero->SaveState();
  ASSERT_TRUE(WriteSavegameState(runtime.project.game, file));
  // Play on to the end, then load the save.
  for (int i = 0; i < 60; ++i) Frame(100);
  ASSERT_EQ(arrived.GetInt(ValueInt), 1);

  control.loadingSavegame = true;
  ASSERT_TRUE(runtime.project.game.LoadSavegame(file, ""));
  TGAction::LoadActions();
  TGAnimation::LoadAnimations();
  hero->RestoreState();
  control.loadingSavegame = false;
  EXPECT_EQ(hero->GetPosition(), savedAt);
  EXPECT_EQ(arrived.GetInt(ValueInt), 0);
  EXPECT_TRUE(hero->IsMoving());
  EXPECT_EQ(data.GetInt(CharacterAnimState), eWalkAnim);

  for (int i = 0; i < 60 && arrived.GetInt(ValueInt) == 0; ++i) Frame(100);
  EXPECT_EQ(arrived.GetInt(ValueInt), 1);  // the waiting part only waited, and went on
  EXPECT_EQ(hero->GetPosition(), (TPoint{800, 350}));
  EXPECT_FALSE(hero->IsMoving());
}

TEST_F(CharacterStateTest, AWalkToAnObjectGoesOnAfterALoadAsAWalkToItsPoint) {
  THCharacter* hero = AddCharacter("Hero", {100, 400});
  TObjectHandle data = hero->GetHandle();
  TObjectHandle chest = runtime.project.Object(runtime.project.scene, "Chest", {700, 400});
  chest.SetInt(ObjectDirection, 90, kWriteOnChange);
  data.AddLink(CharacterDestinationObject, chest, true);
  Frame(200);
  const std::filesystem::path file = runtime.project.Dir() / "chest.dat";
  TGAnimation::PrepareRunningAnimationsForSave();
  hero->SaveState();
  ASSERT_TRUE(WriteSavegameState(runtime.project.game, file));
  control.loadingSavegame = true;
  ASSERT_TRUE(runtime.project.game.LoadSavegame(file, ""));
  TGAnimation::LoadAnimations();
  hero->RestoreState();
  control.loadingSavegame = false;
  EXPECT_TRUE(data.GetLink(CharacterDestinationObject).IsEmpty());
  for (int i = 0; i < 40 && hero->IsMoving(); ++i) Frame(100);
  EXPECT_EQ(hero->GetPosition(), (TPoint{700, 400}));
  EXPECT_EQ(data.GetInt(CharacterDirection), 360);  // still facing its walk, not the chest
}

TEST_F(CharacterStateTest, PositionsFromScriptsAndSavegamesAreHeldToThePositionRange) {
  // A border round the whole range, so that nothing but the range holds a
  // position or a walk; sizes from way points, so that the scale is read at
  // every position taken.
  TObjectHandle ways = WaySystem({{-2000000, -2000000}, {2000000, -2000000}, {2000000, 2000000}, {-2000000, 2000000}});
  runtime.project.WayPoint(ways, {500, 100}, 50);
  runtime.project.WayPoint(ways, {500, 500}, 100);
  THCharacter* hero = AddCharacter("Hero", {100, 400});
  TObjectHandle data = hero->GetHandle();
  data.SetBool(CharacterScale, true, kWriteOnChange);
  constexpr int kLowest = std::numeric_limits<int>::min(), kHighest = std::numeric_limits<int>::max();
  struct TCase {
    const char* source;
    TPoint written;
    TPoint held;
  };
  // A script's setValue writes the field and notifies; a Lua 1e300 arrives
  // as the largest int.
  for (const TCase& c : std::vector<TCase>{{"script", {kHighest, kLowest}, {1000000, -1000000}},
                                           {"script", {-1000001, 1000001}, {-1000000, 1000000}},
                                           {"script", {1000000, -999999}, {1000000, -999999}}}) {
    SCOPED_TRACE(c.source);
    Write(data, CharacterPosition, c.written);
    EXPECT_EQ(hero->GetPosition(), c.held);
    EXPECT_EQ(data.GetPoint(CharacterPosition), c.held);
    EXPECT_NEAR(data.GetFloat(CharacterSize), 37.5 + c.held.y / 8.0, 0.5);
  }
  // A savegame's field is taken as it is restored.
  data.SetPoint(CharacterPosition, {kLowest, kHighest}, kWriteOnChange);
  hero->RestoreState();
  EXPECT_EQ(hero->GetPosition(), (TPoint{-1000000, 1000000}));
  EXPECT_EQ(data.GetPoint(CharacterPosition), (TPoint{-1000000, 1000000}));

  // A destination is a position like any other: walked to in a straight line.
  Write(data, CharacterPosition, {100, 400});
  Write(data, CharacterDestination, {kLowest, 400});
  EXPECT_EQ(data.GetPoint(CharacterDestination), (TPoint{-1000000, 400}));
  Frame(100);
  EXPECT_TRUE(hero->IsMoving());
  EXPECT_LT(hero->GetPosition().x, 100);
  EXPECT_EQ(hero->GetPosition().y, 400);
}

TEST_F(CharacterStateTest, AnUnknownStateFromASavegameStands) {
  THCharacter* hero = AddCharacter("Hero", {100, 400});
  TObjectHandle data = hero->GetHandle();
  TActionBuilder build(runtime.project);
  TObjectHandle done = build.Value("Done", 0);
  TLogCapture log;
  data.SetInt(CharacterState, 7, kWriteOnChange);  // as a damaged savegame leaves it
  hero->RestoreState();
  EXPECT_FALSE(hero->IsMoving());
  EXPECT_EQ(data.GetInt(CharacterState), eCharacterStanding);
  EXPECT_TRUE(log.Has(LOG_WARNING, "Character \"Hero\" (id: ", true));
  TGAction::AddRunningAction(build.Action("Wait", {{eCmdWaitForCharacter, data}, {eCmdSetValue, done, {}, 0, 1}}));
  Frame(10);
  EXPECT_EQ(done.GetInt(ValueInt), 1);
}

}  // namespace
