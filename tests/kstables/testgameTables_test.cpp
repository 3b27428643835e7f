// The test game holds an object in every table a project file stores, and
// the accessors of those tables work on what was read.
#include <gtest/gtest.h>

#include "datastruct/table.h"
#include "kstables/button.h"
#include "kstables/character.h"
#include "kstables/condition.h"
#include "kstables/interface.h"
#include "kstables/schemas.h"
#include "kstables/textfixture.h"

namespace {

using namespace xmlname;

const std::filesystem::path kSourceProject = KS_SOURCE_DIR "/tests/testgame/testgame.kpf";

class TestGameTables : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(project.LoadGame(kSourceProject, "", 2, false, nullptr, nullptr));
    SetTextLanguage(game.GetLink(GameStandardLanguage));
  }
  TObjectHandle Find(const char* name, int table) {
    TObjectHandle found;
    EXPECT_TRUE(project.FindObjectByName(name, table, &found)) << name;
    return found;
  }

  TKestrovaneGame project;
  TObjectHandle game = project.GetGameObject();
};

TEST_F(TestGameTables, EveryTableAProjectStoresHoldsAnObject) {
  for (const TTable* table : project.GetTablesInOrder()) {
    const TTypeGroup* group = table->GetTypeGroup();
    // Savegame-only tables, and tables only older versions store, stay empty.
    if (!group->IsSavedIn(false) || table->GetTableId() == eTextLanguages || table->GetTableId() == eModels) continue;
    EXPECT_GT(project.GetObjectCount(table->GetTableId()), 0) << project.GetTableNamePlural(table->GetTableId(), false);
  }
}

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
  EXPECT_TRUE(doorOpen.SetValue(true));
  EXPECT_TRUE(look.IsEnabled());
  EXPECT_TRUE(canLeave.Evaluate());
  EXPECT_FALSE(canLeave.SetValue(false));
}

TEST_F(TestGameTables, TheHeroCarriesTheKeyIntoTheInventory) {
  TObjectHandle hero = Find("Hero", eCharacters);
  EXPECT_TRUE(hero.GetBool(CharacterActive));
  EXPECT_EQ(hero.GetLink(CharacterCurrentOutfit).GetName().ToWx(), "Casual");
  EXPECT_EQ(hero.GetLink(CharacterCurrentOutfit).GetListSize(OutfitWalkAnimations), 4);
  TTCharacter character(hero);
  TObjectHandle key = Find("Key", eObjects);
  EXPECT_TRUE(character.AddItem(key, true));
  EXPECT_FALSE(character.AddItem(key, true));
  EXPECT_EQ(Find("Bar", eInterfaces).GetInt(InterfaceItemsScrollPosition), 0);
  EXPECT_TRUE(character.RemoveItem(key));

  TObjectHandle greet = Find("Greet", eDialogParts);
  EXPECT_TRUE(greet.GetBool(DialogPartAvailable));
}

}  // namespace
