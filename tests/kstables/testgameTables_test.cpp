// The test game holds an object in every table a project file stores, and
// the accessors of those tables work on what was read.
#include <gtest/gtest.h>

#include "datastruct/table.h"
#include "kstables/button.h"
#include "kstables/character.h"
#include "kstables/condition.h"
#include "kstables/interface.h"
#include "kstables/schemas.h"
#include "kstables/testgameFiles.h"
#include "kstables/textfixture.h"
#include "testsupport/log_capture.h"
#include "testsupport/scratch_dir.h"

namespace {

using namespace xmlname;

// Fixture that loads the test game's source project into a new TKestrovaneGame for each test, so
// values one test changes, such as conditions, items or scroll positions, never reach another
// test.
class TestGameTables : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp stops the test before its body runs, so no test body runs on a
    // half-loaded project.
    ASSERT_TRUE(project.LoadGame(kTestGameProject, "", 2, false, nullptr, nullptr));
    // Name texts are read in the game's standard language, so strings such as the Look button's
    // "Look at" are compared against that language's entries.
    SetTextLanguage(game.GetLink(GameStandardLanguage));
  }
  // Looks an object up by name in one table. A miss records a non-fatal failure that carries the
  // name, and the test goes on with whatever handle the lookup left, so later checks on that
  // handle fail as well.
  TObjectHandle Find(const char* name, int table) {
    TObjectHandle found;
    EXPECT_TRUE(project.FindObjectByName(name, table, &found)) << name;
    return found;
  }

  TKestrovaneGame project;
  // Declared after project on purpose: members are initialized in declaration order, so project is
  // fully constructed before GetGameObject is called on it.
  TObjectHandle game = project.GetGameObject();
};

TEST_F(TestGameTables, EveryTableAProjectStoresHoldsAnObject) {
  // Walks every table the project has, in its table order, so a table added later is covered
  // without changing this test.
  for (const TTable* table : project.GetTablesInOrder()) {
    const TTypeGroup* group = table->GetTypeGroup();
    // Savegame-only tables, and tables only older versions store, stay empty.
    if (!group->IsSavedIn(false) || table->GetTableId() == eTextLanguages || table->GetTableId() == eModels) continue;
    // The failure message gives the table's plural name, so an empty table is named directly
    // instead of only by its id.
    EXPECT_GT(project.GetObjectCount(table->GetTableId()), 0) << project.GetTableNamePlural(table->GetTableId(), false);
  }
}

// Checks the command bar's stored state, then that the Look button's enabled state follows
// DoorOpen live: once the condition is set, IsEnabled is true with no refresh call in between.
TEST_F(TestGameTables, TheCommandBarFollowsItsConditions) {
  TObjectHandle bar = Find("Bar", eInterfaces);
  EXPECT_TRUE(bar.GetBool(InterfaceVisible));
  EXPECT_EQ(bar.GetInt(InterfaceVisibility), 100);
  EXPECT_EQ(bar.GetInt(InterfaceItemsScrollPosition), 0);
  EXPECT_EQ(bar.GetLink(InterfaceInterfaceClass).GetString(InterfaceClassName), "MainInterface");

  TTButton look(Find("Look", eButtons));
  EXPECT_EQ(look.GetNameText(), "Look at");
  EXPECT_EQ(look.GetConjunctionText(), "with");
  EXPECT_TRUE(look.IsCommand());
  EXPECT_TRUE(look.IsStandardCommand());
  EXPECT_FALSE(look.IsEnabled());  // the door is not open yet

  TTCondition doorOpen(Find("DoorOpen", eConditions));
  TTCondition canLeave(Find("CanLeave", eConditions));
  EXPECT_TRUE(canLeave.Evaluate());  // open or not open
  // SetValue returns true when DoorOpen takes the new value. The very next IsEnabled call already
  // sees it.
  EXPECT_TRUE(doorOpen.SetValue(true));
  EXPECT_TRUE(look.IsEnabled());
  EXPECT_TRUE(canLeave.Evaluate());
  // CanLeave refuses a direct value: SetValue returns false. Its Evaluate result stays true.
  EXPECT_FALSE(canLeave.SetValue(false));
}

TEST_F(TestGameTables, TheHeroCarriesTheKeyIntoTheInventory) {
  TObjectHandle hero = Find("Hero", eCharacters);
  EXPECT_TRUE(hero.GetBool(CharacterActive));
  EXPECT_EQ(hero.GetLink(CharacterCurrentOutfit).GetName().ToWx(), "Casual");
  // The current outfit is found through a link from the character, and it must hold four walk
  // animations.
  EXPECT_EQ(hero.GetLink(CharacterCurrentOutfit).GetListSize(OutfitWalkAnimations), 4);
  TTCharacter character(hero);
  TObjectHandle key = Find("Key", eObjects);
  EXPECT_TRUE(character.AddItem(key, true));
  // Adding the same key a second time returns false, so the inventory holds no duplicates.
  EXPECT_FALSE(character.AddItem(key, true));
  // Taking an item does not move the command bar's item scroll position away from 0.
  EXPECT_EQ(Find("Bar", eInterfaces).GetInt(InterfaceItemsScrollPosition), 0);
  // Removing the key returns true and leaves the inventory as SetUp loaded it, though the fixture
  // would be rebuilt anyway.
  EXPECT_TRUE(character.RemoveItem(key));

  TObjectHandle greet = Find("Greet", eDialogParts);
  EXPECT_TRUE(greet.GetBool(DialogPartAvailable));
}

// Round trip: changes runtime state in several tables and writes the savegame state. A second game
// then loads the same project and applies the file, and each changed value must come back.
TEST_F(TestGameTables, SavegameStateOfTheseTablesReturns) {
  TObjectHandle hero = Find("Hero", eCharacters), bar = Find("Bar", eInterfaces);
  TTCondition(Find("DoorOpen", eConditions)).SetValue(true);
  TTCharacter(hero).AddItem(Find("Key", eObjects), false);
  // 3 differs from the default 0 checked in the other tests, so reading the value back proves it
  // came from the savegame.
  bar.SetInt(InterfaceItemsScrollPosition, 3, kWriteOnChange);
  bar.AddLink(InterfaceActiveCommand, Find("Look", eButtons), false);
  Find("Greet", eDialogParts).SetBool(DialogPartAvailable, false, kWriteOnChange);
  Find("Coins", eValues).SetInt(ValueInt, 99, kWriteOnChange);
  TObjectHandle arrow = Find("Arrow", eCursors).GetLink(CursorActiveAnimation);
  // An active animation made from the cursor's animation. This object exists only at run time, so
  // only the savegame can restore it.
  TObjectHandle playing = project.CreateActiveObject(eActiveAnimations, arrow);
  ASSERT_FALSE(playing.IsNull());
  playing.SetInt(AnimationCurrentSpriteIndex, 1, kWriteOnChange);
  playing.SetBool(AnimationStartedByUser, true, kWriteOnChange);
  // A script variable with no parent and field -1, made global, with one child note in its items
  // list. Both must reappear by name and content.
  TObjectHandle table = project.CreateObject(eScriptVariables, TObjectHandle(), -1);
  table.SetName(TUtf8String("inventoryNotes"));
  table.SetBool(ScriptVariableIsGlobalVar, true, kWriteOnChange);
  TObjectHandle note = project.CreateObject(eScriptVariables, table, ScriptVariableItems);
  note.SetString(ScriptVariableValue, "found the key", kWriteOnChange);

  TScratchDir scratch;
  ASSERT_TRUE(WriteSavegameState(project, scratch.Path() / "save.dat"));

  // Capture starts before the second load, so any warning from the project load or from the
  // savegame read is counted.
  TLogCapture log;
  TKestrovaneGame restored;
  // The restored game loads the same project first, and LoadSavegame then applies the saved state
  // on top of it.
  ASSERT_TRUE(restored.LoadGame(kTestGameProject, "", 2, false, nullptr, nullptr));
  ASSERT_TRUE(restored.LoadSavegame(scratch.Path() / "save.dat", ""));
  EXPECT_EQ(log.Count(LOG_ERROR) + log.Count(LOG_WARNING), 0u);
  TObjectHandle found;
  ASSERT_TRUE(restored.FindObjectByName("DoorOpen", eConditions, &found));
  EXPECT_TRUE(found.GetBool(ConditionValue));
  ASSERT_TRUE(restored.FindObjectByName("Hero", eCharacters, &found));
  EXPECT_EQ(found.GetListSize(CharacterItems), 1);
  ASSERT_TRUE(restored.FindObjectByName("Bar", eInterfaces, &found));
  EXPECT_EQ(found.GetInt(InterfaceItemsScrollPosition), 3);
  // The active command link resolves inside the restored project, and that object carries the name
  // Look.
  EXPECT_EQ(found.GetLink(InterfaceActiveCommand).GetName().ToWx(), "Look");
  ASSERT_TRUE(restored.FindObjectByName("Greet", eDialogParts, &found));
  EXPECT_FALSE(found.GetBool(DialogPartAvailable));
  ASSERT_TRUE(restored.FindObjectByName("Coins", eValues, &found));
  EXPECT_EQ(found.GetInt(ValueInt), 99);

  TObjectList animations;
  restored.GetTableObjects(eActiveAnimations, &animations, false);
  ASSERT_EQ(animations.size(), 1u);
  // Both games load the same project file, so object ids can be compared across them. The saved
  // object link must point at the cursor's animation by id.
  EXPECT_EQ(animations[0].GetLink(AnimationSavedObject).GetObjectId(), arrow.GetObjectId());
  EXPECT_EQ(animations[0].GetInt(AnimationCurrentSpriteIndex), 1);
  EXPECT_TRUE(animations[0].GetBool(AnimationStartedByUser));
  ASSERT_TRUE(restored.FindObjectByName("inventoryNotes", eScriptVariables, &found));
  EXPECT_TRUE(found.GetBool(ScriptVariableIsGlobalVar));
  TObjectList items;
  found.GetLinks(ScriptVariableItems, 0, items);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].GetString(ScriptVariableValue), "found the key");
}

}  // namespace
