// A character's items with the inventory scrolling, and random values.
#include "kstables/character.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "baselib/random.h"
#include "datastruct/datagrp.h"
#include "kstables/button.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "kstables/value.h"
#include "testsupport/log_capture.h"

namespace {

using namespace xmlname;

// Each test owns a fresh project with one character linked to the game; items are created in the
// game's item list and given to the character through TTCharacter.
class CharacterInventory : public ::testing::Test {
 protected:
  TObjectHandle NewItem() { return project.CreateObject(eObjects, game, GameItems); }
  // An interface of the character with the given number of item slots among
  // a command button.
  TObjectHandle NewInventory(int slots, int step, int position) {
    TObjectHandle interface = project.CreateObject(eInterfaces, game, GameInterfaces);
    // This first button keeps its default type, so it is the command button and no slot; only the
    // placeholder buttons made after it count as slots.
    project.CreateObject(eButtons, interface, InterfaceButtons);
    for (int i = 0; i < slots; ++i)
      project.CreateObject(eButtons, interface, InterfaceButtons).SetInt(ButtonType, eButtonPlaceholder, kWriteNotify);
    interface.SetInt(InterfaceScrollStepSize, step, kWriteNotify);
    interface.SetInt(InterfaceItemsScrollPosition, position, kWriteNotify);
    TObjectList interfaces;
    // The new interface is appended to the character's existing interfaces, so their order is the
    // order of the NewInventory calls.
    character.GetLinks(CharacterInterfaces, 0, interfaces);
    interfaces.push_back(interface);
    character.SetLinks(CharacterInterfaces, interfaces, false);
    return interface;
  }
  std::vector<TObjectId> Carried() {
    TObjectList items;
    character.GetLinks(CharacterItems, 0, items);
    std::vector<TObjectId> ids;
    for (const TObjectHandle& item : items) ids.push_back(item.GetObjectId());
    return ids;
  }

  TKestrovaneGame project;
  TObjectHandle game = project.GetGameObject();
  TObjectHandle character = project.CreateObject(eCharacters, game, GameCharacterLinks);
};

// Items are compared by object id, so a second handle to the key is still a duplicate. AddItems
// skips items already carried and repeats within its own list, so {coin, key, coin} adds only
// coin, after key.
TEST_F(CharacterInventory, AddAndRemoveCompareByObjectId) {
  TTCharacter hero(character);
  TObjectHandle key = NewItem(), coin = NewItem();
  EXPECT_TRUE(hero.AddItem(key, false));
  EXPECT_FALSE(hero.AddItem(TObjectHandle(key.Get()), false));
  hero.AddItems({coin, key, coin});
  EXPECT_EQ(Carried(), (std::vector<TObjectId>{key.GetObjectId(), coin.GetObjectId()}));
  EXPECT_TRUE(hero.RemoveItem(key));
  EXPECT_FALSE(hero.RemoveItem(key));
  EXPECT_EQ(Carried(), (std::vector<TObjectId>{coin.GetObjectId()}));
}

// A null item, and an accessor without a character, are refused with false and leave no warning or
// error in the log.
TEST_F(CharacterInventory, NoItemIsNothingToCarry) {
  TTCharacter hero(character);
  TObjectHandle key = NewItem();
  hero.AddItem(key, false);
  TLogCapture log;
  EXPECT_FALSE(hero.AddItem(TObjectHandle(), true));
  hero.AddItems({TObjectHandle(), key});
  EXPECT_FALSE(hero.RemoveItem(TObjectHandle()));
  EXPECT_EQ(Carried(), (std::vector<TObjectId>{key.GetObjectId()}));
  EXPECT_FALSE(TTCharacter().AddItem(key, true));
  EXPECT_EQ(log.Count(LOG_WARNING) + log.Count(LOG_ERROR), 0u);
}

TEST_F(CharacterInventory, AddItemsStoresTheListEvenWhenNothingIsAdded) {
  project.SetModified(false);
  // Even an empty list is written back, which marks the project modified.
  TTCharacter(character).AddItems({});
  EXPECT_TRUE(project.IsModified());
}

// Worked case of the first row: five items carried, the new one is the sixth; four slots at
// position 0 show items 1 to 4, so the position moves by the step of 2 to 2, where 2 + 4 reaches
// six.
TEST_F(CharacterInventory, ANewItemScrollsTheFirstInventoryWithSlots) {
  struct TRow {
    int carried;   // before the new item
    int slots;
    int step;
    int position;
    int expected;  // scroll position afterwards
  };
  const TRow rows[] = {
      {5, 4, 2, 0, 2},    // 2 + 4 reaches the sixth item
      {5, 4, 2, 2, 2},    // already in view
      {5, 4, -3, 0, 3},   // a negative step scrolls by its size
      {5, 4, 0, 0, 0},    // a step of 0 never scrolls
      {9, 2, 3, 0, 9},    // several steps: 0, 3, 6, 9
      {1, 4, 1, 0, 0},    // fewer items than slots
      {5, 4, INT_MIN, 0, INT_MAX},  // a step beyond int stops at the largest position
      {5, 4, 1, INT_MIN, 2},        // a far-off position comes back in one go
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(testing::Message() << row.carried << " items, " << row.slots << " slots, step " << row.step);
    // Links are cleared for each row, so the items and interfaces of earlier rows no longer belong
    // to the character although they stay in the project.
    character.SetLinks(CharacterItems, {}, false);
    character.SetLinks(CharacterInterfaces, {}, false);
    NewInventory(0, 5, 0);  // a command bar without slots is passed over
    TObjectHandle inventory = NewInventory(row.slots, row.step, row.position);
    // Only the first interface that has slots scrolls; this later one must keep position 0.
    TObjectHandle later = NewInventory(1, 1, 0);
    TTCharacter hero(character);
    // These adds pass false, asking for no scrolling, so the position stays as set until the
    // checked add.
    for (int i = 0; i < row.carried; ++i) hero.AddItem(NewItem(), false);
    ASSERT_TRUE(hero.AddItem(NewItem(), true));
    EXPECT_EQ(inventory.GetInt(InterfaceItemsScrollPosition), row.expected);
    EXPECT_EQ(later.GetInt(InterfaceItemsScrollPosition), 0);
  }
}

// An item already carried is refused even when scrolling is asked for, and the scroll position
// stays 0.
TEST_F(CharacterInventory, AnItemAlreadyCarriedChangesNothing) {
  TObjectHandle inventory = NewInventory(1, 1, 0);
  TTCharacter hero(character);
  TObjectHandle key = NewItem();
  hero.AddItem(NewItem(), false);
  hero.AddItem(key, false);
  EXPECT_FALSE(hero.AddItem(key, true));
  EXPECT_EQ(inventory.GetInt(InterfaceItemsScrollPosition), 0);
  EXPECT_EQ(Carried().size(), 2u);
}

// Worked cases: 0..9 with r 32767 gives 32767 mod 10 = 7; 10..20 has 11 values, so r 11 gives 10 +
// 0; -5..5 with r 3 gives -5 + 3 = -2; INT_MAX - 1..INT_MAX with r 3 gives 3 mod 2 = 1 above the
// minimum.
TEST(Value, RandomDrawsStayInsideTheirRange) {
  struct TRow {
    int min;
    int max;
    int r;
    int expected;
  };
  const TRow rows[] = {
      {5, 5, 12345, 5},
      {0, 9, 32767, 7},
      {10, 20, 11, 10},
      {-5, 5, 3, -2},
      {20, 10, 11, 10},                   // reversed bounds: the range 10..20
      {7, 6, 1, 7},                       // a span of 0 must not divide by zero
      {INT_MIN, INT_MAX, 32767, INT_MIN + 32767},  // a span beyond int
      {INT_MAX, INT_MIN, 0, INT_MIN},
      {INT_MAX - 1, INT_MAX, 3, INT_MAX},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(testing::Message() << row.min << ".." << row.max << " r=" << row.r);
    EXPECT_EQ(RandomInRange(row.min, row.max, row.r), row.expected);
  }

  TKestrovaneGame project;
  TObjectHandle value = project.CreateObject(eValues, TObjectHandle(), -1);
  TTValue random(value);
  // A fixed seed makes the 200 draws repeatable; SetRandom gets its bounds reversed here and the
  // stored value must still lie within -2..3.
  GameRandom().Seed(1);
  for (int i = 0; i < 200; ++i) {
    random.SetRandom(3, -2);
    EXPECT_GE(value.GetInt(ValueInt), -2);
    EXPECT_LE(value.GetInt(ValueInt), 3);
  }
}

// RunCheckCallback of the character type group gives the character its running state: active,
// visibility 100, tint and follow reach distance -1 and size 100.
TEST(CharacterState, AProjectReadGivesEveryCharacterItsRunningState) {
  TKestrovaneGame project;
  TObjectHandle character = project.CreateObject(eCharacters, TObjectHandle(), -1);
  EXPECT_FALSE(character.GetBool(CharacterActive));
  TTypeGroup* group = project.GetTypeGroup(eCharacters, nullptr);
  ASSERT_NE(group, nullptr);
  group->RunCheckCallback(character.Get());
  EXPECT_TRUE(character.GetBool(CharacterActive));
  EXPECT_EQ(character.GetInt(CharacterVisibility), 100);
  EXPECT_EQ(character.GetInt(CharacterFollowReachDistance), -1);
  EXPECT_EQ(character.GetInt(CharacterTint), -1);
  EXPECT_EQ(character.GetFloat(CharacterSize), 100.0f);
}

}  // namespace
