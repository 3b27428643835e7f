// Interfaces: the inventory's items on the active slots with scrolling and
// its arrows, writes of the scroll position kept within the items, removal
// stepping back, slots switched off by their condition, the first button on
// top, the active command, fades, visibility and the action text.
#include "ksplayer/interfaces/interfaceGame.h"

#include <gtest/gtest.h>

#include "ksplayer/interfaces/buttonGame.h"
#include "ksplayer/interfaces/interfaceEvth.h"
#include "ksplayer/interfaces/itemGame.h"
#include "kstables/button.h"
#include "kstables/condition.h"
#include "testsupport/action_builder.h"
#include "uiFixture.h"

namespace {

using namespace xmlname;

// Fixture: an inventory interface on a 200 x 60 panel with a scroll step of 3, an up arrow along
// its left edge, three 40 x 40 placeholder slots and a down arrow along its right edge, plus five
// items whose 16 x 16 pictures each have their own colour, so their draws can be told apart.
class InterfaceTest : public ::testing::Test {
 protected:
  InterfaceTest() {
    inventory = project.Interface("Inventory");
    inventory.SetSprite(InterfaceSprite, ui.Sprite("panel", {0, 0}, 200, 60), kWriteOnChange);
    inventory.SetInt(InterfaceScrollStepSize, 3, kWriteOnChange);
    up = Button("Up", eButtonScrollUp, {0, 0, 10, 60});
    // Slots start at x 20, 70 and 120 and span y 10 to 50, so the points (45,30), (75,30) and
    // (145,30) used below fall in slots 0, 1 and 2.
    for (int i = 0; i < 3; ++i) slots.push_back(Button("Slot " + std::to_string(i), eButtonPlaceholder, {20 + 50 * i, 10, 40, 40}));
    down = Button("Down", eButtonScrollDown, {190, 0, 10, 60});
    for (int i = 0; i < 5; ++i) {
      TObjectHandle item = project.Item("Item " + std::to_string(i));
      TObjectHandle sprite = project.game.CreateObject(eSprites, item, ObjectSprite);
      sprite.SetSprite(SpriteSprite, ui.Sprite("item" + std::to_string(i), {0, 0}, 16, 16, 0x101010 * (i + 1)),
                       kWriteOnChange);
      items.push_back(item);
    }
  }

  // Makes a button on the inventory whose polygon is the box's four corners, clockwise from the
  // top left.
  TObjectHandle Button(const std::string& name, int type, TRect box) {
    TObjectHandle button = project.Button(inventory, name, type);
    button.SetVPoint(ButtonPolygon,
                     {{box.x, box.y}, {box.x + box.width, box.y}, {box.x + box.width, box.y + box.height},
                      {box.x, box.y + box.height}},
                     kWriteOnChange);
    return button;
  }
  int Position() const { return inventory.GetInt(InterfaceItemsScrollPosition); }
  // Which items are active, by their number.
  std::vector<int> ShownItems(const TGInterface& shown) const {
    std::vector<int> numbers;
    // The index is the item's place in the list last passed to SetItems, not its slot.
    for (size_t i = 0; i < shown.GetItems().size(); ++i)
      if (shown.GetItems()[i]->IsActive()) numbers.push_back(static_cast<int>(i));
    return numbers;
  }
  // Finds the run-time button made for a project button object, or nullptr when the interface made
  // none for it.
  TManagedObject* Button(const TGInterface& shown, const TObjectHandle& object) {
    for (THButton* button : shown.GetButtons())
      if (button->GetHandle() == object) return button;
    return nullptr;
  }
  // The event goes straight to the button's handler, so no hit test or mouse position is involved.
  void Click(TManagedObject* button) {
    TObjectEvent click(kEventLeftClick, {}, {}, false, nullptr);
    button->HandleEvent(click);
  }

  TUiFixture ui;
  TTestProject& project = ui.runtime.project;
  TObjectHandle inventory, up, down;
  TObjectList slots, items;
};

// Five items on three slots, three at a time.
TEST_F(InterfaceTest, FiveItemsOnThreeSlotsScrollByThree) {
  THInterface shown(inventory);
  shown.SetItems(items);
  EXPECT_EQ(shown.GetActiveSlotCount(), 3);
  EXPECT_EQ(ShownItems(shown), (std::vector<int>{0, 1, 2}));
  EXPECT_FALSE(shown.GetScrollUpButton()->IsActive());
  EXPECT_TRUE(shown.GetScrollDownButton()->IsActive());

  // Each shown item is drawn centred on its slot.
  ui.runtime.graphics.Clear();
  shown.Paint();
  std::vector<TRectF> drawnItems;
  for (const auto& sprite : ui.runtime.graphics.Sprites())
    if (sprite.dest.width == 16) drawnItems.push_back(sprite.dest);
  ASSERT_EQ(drawnItems.size(), 3u);
  EXPECT_EQ(drawnItems[2].x, 40 - 8.0f);  // the first slot is drawn last: 20 + 40 / 2, less half the item
  EXPECT_EQ(drawnItems[2].y, 30 - 8.0f);

  // One step of 3 from position 0 leaves items 3 and 4 on slots 0 and 1, and slot 2 empty.
  Click(shown.GetScrollDownButton());
  EXPECT_EQ(Position(), 3);
  EXPECT_EQ(ShownItems(shown), (std::vector<int>{3, 4}));
  EXPECT_TRUE(shown.GetScrollUpButton()->IsActive());
  EXPECT_FALSE(shown.GetScrollDownButton()->IsActive());
  EXPECT_EQ(shown.ItemOnSlot(0), shown.GetItems()[3].get());
  EXPECT_EQ(shown.ItemOnSlot(2), nullptr);
  // A click on a slot finds the item on it; on the empty third slot, the slot.
  EXPECT_EQ(shown.HitTest({75, 30}), shown.GetItems()[4].get());
  EXPECT_EQ(shown.HitTest({145, 30}), Button(shown, slots[2]));
  EXPECT_EQ(shown.FindPlaceholderOfItem(shown.GetItems()[4].get()), Button(shown, slots[1]));
  EXPECT_EQ(shown.FindPlaceholderOfItem(shown.GetItems()[0].get()), nullptr);

  // A write past the items ends on the last one, not on a whole step.
  inventory.SetInt(InterfaceItemsScrollPosition, 10, kWriteNotify);
  EXPECT_EQ(Position(), 4);
  inventory.SetInt(InterfaceItemsScrollPosition, -2, kWriteNotify);
  EXPECT_EQ(Position(), 0);
  EXPECT_FALSE(shown.GetScrollUpButton()->IsActive());
}

TEST_F(InterfaceTest, RemovingItemsStepsBackWholeSteps) {
  THInterface shown(inventory);
  shown.SetItems(items);
  TGItem* kept = shown.GetItems()[1].get();
  // The 6 written here is past the five items; the next SetItems steps it back by the step of 3 to
  // 3, which still shows items 3 and 4.
  inventory.SetInt(InterfaceItemsScrollPosition, 6, kWriteOnChange);
  shown.SetItems(items);
  EXPECT_EQ(Position(), 3);
  EXPECT_EQ(shown.GetItems()[1].get(), kept);  // items still shown are kept
  // With two items, position 3 shows nothing, so it steps back another whole step to 0.
  shown.SetItems({items[0], items[1]});
  EXPECT_EQ(Position(), 0);
  EXPECT_EQ(ShownItems(shown), (std::vector<int>{0, 1}));
  shown.SetItems({});
  EXPECT_EQ(Position(), 0);
  EXPECT_FALSE(shown.GetScrollDownButton()->IsActive());
}

TEST_F(InterfaceTest, ASlotWhoseConditionFailsTakesNoItem) {
  TActionBuilder build(project);
  TObjectHandle lit = build.Condition("Lit", true);
  slots[1].AddLink(ButtonCondition, lit, false);
  THInterface shown(inventory);
  shown.SetItems(items);
  EXPECT_EQ(shown.GetActiveSlotCount(), 3);
  // Slot 1 drops out, so slots 0 and 2 take items 0 and 1, and a point on slot 1 hits nothing.
  TTCondition(lit).SetValue(false);  // the slot's handler asks the interface again
  EXPECT_EQ(shown.GetActiveSlotCount(), 2);
  EXPECT_EQ(ShownItems(shown), (std::vector<int>{0, 1}));
  EXPECT_EQ(shown.HitTest({145, 30}), shown.GetItems()[1].get());  // the third slot shows the second item
  EXPECT_EQ(shown.HitTest({75, 30}), nullptr);
  // The change of slots asks the game control for a mouse refresh, which TUiControl counts.
  EXPECT_GE(ui.control.mouseRefreshes, 1);
}

TEST_F(InterfaceTest, TheFirstButtonIsOnTopAndWinsTheHit) {
  TObjectHandle bar = project.Interface("Bar");
  bar.SetSprite(InterfaceSprite, ui.Sprite("bar", {0, 0}, 100, 40), kWriteOnChange);
  TObjectHandle first = project.Button(bar, "First", eButtonActionArea);
  TObjectHandle second = project.Button(bar, "Second", eButtonActionArea);
  for (TObjectHandle button : {first, second}) {
    TObjectHandle picture = project.game.CreateObject(eSprites, button, ButtonInactiveSprite);
    picture.SetSprite(SpriteSprite, ui.Sprite(button.GetName().CStr(), {10, 10}, 20, 20, button == first ? 0xFF : 0xFF00),
                      kWriteOnChange);
    button.SetVPoint(ButtonPolygon, {{10, 10}, {30, 10}, {30, 30}, {10, 30}}, kWriteOnChange);
  }
  // Only two of the four buttons get a run-time button: the command group and the unknown type 9
  // are skipped.
  project.Button(bar, "Group", eButtonCommandGroup);  // no run-time button
  project.Button(bar, "Unknown", 9);
  THInterface shown(bar);
  ASSERT_EQ(shown.GetButtons().size(), 2u);
  EXPECT_EQ(shown.HitTest({15, 15}), Button(shown, first));
  ui.runtime.graphics.Clear();
  shown.Paint();
  const auto sprites = ui.runtime.graphics.Sprites();
  // Buttons are painted from last to first after the background, so the first one ends up on top.
  ASSERT_EQ(sprites.size(), 3u);  // background, second, first
  EXPECT_EQ(sprites[2].picture, ui.runtime.graphics.NameOf(sprites[2].texture));
  EXPECT_NE(sprites[1].picture, sprites[2].picture);
  // The interface is hit within its background's size.
  EXPECT_TRUE(shown.IsInside({99, 39}));
  EXPECT_FALSE(shown.IsInside({100, 39}));
  // The offset moves both the bounds and the buttons: (15,315) is the first button's square moved
  // down by 300.
  shown.SetOffset(0, 300);
  EXPECT_TRUE(shown.IsInside({50, 320}));
  EXPECT_EQ(shown.HitTest({15, 315}), Button(shown, first));
}

TEST_F(InterfaceTest, TheActiveCommandIsHighlightedAndStored) {
  TObjectHandle bar = project.Interface("Bar");
  bar.SetSprite(InterfaceSprite, ui.Sprite("bar", {0, 0}, 100, 40), kWriteOnChange);
  TObjectHandle walk = project.Button(bar, "Walk");
  TObjectHandle look = project.Button(bar, "Look");
  TObjectHandle take = project.Button(bar, "Take");
  bar.AddLink(InterfaceStandardCommand, look, false);
  THInterface shown(bar);
  // Building the interface stores the standard command as its active command.
  EXPECT_EQ(bar.GetLink(InterfaceActiveCommand), look);  // the standard command to start with
  ASSERT_NE(shown.GetHighlightedCommand(), nullptr);
  EXPECT_EQ(shown.GetHighlightedCommand()->GetHandle(), look);

  // Linking with notification makes the interface follow at once: the highlight moves and the game
  // object's active command is updated too.
  bar.AddLink(InterfaceActiveCommand, take, true);
  EXPECT_TRUE(static_cast<TMButton*>(Button(shown, take))->IsHighlighted());
  EXPECT_FALSE(static_cast<TMButton*>(Button(shown, look))->IsHighlighted());
  EXPECT_EQ(project.gameObject.GetLink(GameActiveCommand), take);

  // A click on a command makes it the active one.
  Click(Button(shown, walk));
  EXPECT_EQ(bar.GetLink(InterfaceActiveCommand), walk);
  EXPECT_EQ(project.gameObject.GetLink(GameActiveCommand), walk);

  // The highlighted command switched off: the next usable one takes over.
  walk.SetBool(ButtonConditionNegate, true, kWriteOnChange);
  shown.UpdateButtons(false);
  EXPECT_EQ(bar.GetLink(InterfaceActiveCommand), look);

  // Without a standard command the first command starts.
  TObjectHandle other = project.Interface("Other");
  // The placeholder comes first but is not a command, so "First" is chosen.
  project.Button(other, "Slot", eButtonPlaceholder);
  TObjectHandle first = project.Button(other, "First");
  THInterface second(other);
  EXPECT_EQ(other.GetLink(InterfaceActiveCommand), first);
}

TEST_F(InterfaceTest, FadesAndVisibility) {
  THInterface shown(inventory);
  shown.SetItems(items);
  // The fade to 0 takes 1000 ms; after 250 ms the alpha has moved a quarter of the way, from 1 to
  // 0.75, and the items follow it.
  inventory.SetInt(InterfaceTimeToDestVisibility, 1000, kWriteOnChange);
  inventory.SetInt(InterfaceDestVisibility, 0, kWriteNotify);
  ui.runtime.clock.Advance(250);
  shown.UpdateFade();
  EXPECT_FLOAT_EQ(shown.GetAlpha(), 0.75f);
  EXPECT_FLOAT_EQ(shown.GetItems()[0]->GetAlpha(), 0.75f);
  inventory.SetInt(InterfaceTimeToDestVisibility, 0, kWriteOnChange);
  // With no fade time the target applies at once, on a 0 to 100 scale: 40 gives 0.4.
  inventory.SetInt(InterfaceDestVisibility, 40, kWriteNotify);
  EXPECT_FLOAT_EQ(shown.GetAlpha(), 0.4f);  // within the same call

  // A hidden interface switches off its buttons and items, is hit nowhere and draws nothing.
  inventory.SetBool(InterfaceVisible, false, kWriteNotify);
  EXPECT_FALSE(shown.IsVisible());
  EXPECT_FALSE(shown.GetButtons()[1]->IsActive());
  EXPECT_FALSE(shown.GetItems()[0]->IsActive());
  EXPECT_EQ(shown.HitTest({45, 30}), nullptr);
  EXPECT_FALSE(shown.IsInside({45, 30}));
  ui.runtime.graphics.Clear();
  shown.Paint();
  EXPECT_TRUE(ui.runtime.graphics.draws.empty());
  // Shown again, it brings back the same three items at position 0.
  inventory.SetBool(InterfaceVisible, true, kWriteNotify);
  EXPECT_TRUE(shown.GetButtons()[1]->IsActive());
  EXPECT_EQ(ShownItems(shown), (std::vector<int>{0, 1, 2}));
}

TEST_F(InterfaceTest, TheActionTextIsCentredInItsRectangle) {
  TObjectHandle font = ui.BitmapFont("Bar", 10);
  ui.CreateFonts();
  inventory.AddLink(InterfaceActionTextFont, font, false);
  inventory.SetRect(InterfaceActionTextRect, TRect{0, 50, 200, 10}, kWriteOnChange);
  project.gameObject.AddLink(GameActiveCommand, project.Button(inventory, "Walk"), false);
  project.NameText(project.gameObject.GetLink(GameActiveCommand), ButtonName, "AB");
  THInterface shown(inventory);
  // Only the letters are 10 pixels high, since the font was made 10 high; the background and slot
  // pictures are other sizes.
  auto letters = [&] {
    ui.runtime.graphics.Clear();
    shown.Paint();
    std::vector<TRectF> found;
    for (const auto& sprite : ui.runtime.graphics.Sprites())
      if (sprite.dest.height == 10) found.push_back(sprite.dest);
    return found;
  };
  EXPECT_TRUE(letters().empty());  // InterfaceDrawActionText is off
  inventory.SetBool(InterfaceDrawActionText, true, kWriteOnChange);
  const std::vector<TRectF> drawn = letters();
  // One sprite for each letter of "AB".
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].x, 100 - (23 >> 1));  // "AB " is 23 pixels wide
  // The text's top is the rectangle's top, 50.
  EXPECT_EQ(drawn[0].y, 50);
}

}  // namespace
