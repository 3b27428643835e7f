// The demo game's own interface pieces, with its fonts and pictures: the
// gardener's three lines lie in the hero's dialog area over the command bar,
// two at a time with an arrow to the third, and "Goodbye." plays the
// farewell and ends the conversation; the key taken from the desk shows on
// the command bar's first slot, and Save and Load keep the demo's bookmark.
#include <gtest/gtest.h>

#include "baselib/composedfileManager.h"
#include "baselib/containerPasswords.h"
#include "demoGameFile.h"
#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/interfaces/buttonGame.h"
#include "ksplayer/interfaces/dialogArea.h"
#include "ksplayer/interfaces/interfaceEvth.h"
#include "ksplayer/interfaces/itemGame.h"
#include "ksplayer/interfaces/uiFixture.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "kstables/text.h"
#include "modellib/modelCache.h"
#include "testsupport/action_builder.h"
#include "testsupport/fixed_clock.h"
#include "testsupport/recording_graphics.h"

namespace {

using namespace xmlname;

class DemoUi : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string entry = OpenDemoGame();
    ASSERT_FALSE(entry.empty());
    ASSERT_TRUE(game.LoadGame(entry, TContainerPasswords::GameData(), 2, false, nullptr, nullptr));
    TObjectHandle root = game.GetGameObject();
    SetTextLanguage(root.GetLink(GameStandardLanguage));
    hero = root.GetLink(GameFirstCharacter);
    root.AddLink(GameCurrentCharacter, hero, false);
    TObjectList fonts;
    root.GetLinks(GameFontLinks, 0, fonts);
    control.fonts.CreateFonts(fonts);
    control.SetGameSize(640, 360);
    control.dialogArea = &area;
  }
  void TearDown() override {
    TGAction::DeleteAllRunningActions();
    // The model cache is the process's: what this test asked of it is not
    // the next test's.
    TModelCache::Destroy();
    TComposedFileManager::CloseAll();
  }

  TFixedClock clock{5000};
  TRecordingGraphics graphics{640, 360};
  TKestrovaneGame game;
  TUiControl control{&game};
  TDialogArea area;
  TObjectHandle hero;
};

TEST_F(DemoUi, TheGardenersLinesAndTheFarewell) {
  TObjectHandle gardener;
  ASSERT_TRUE(game.FindObjectByName("Gardener", eCharacters, &gardener));
  TObjectList dialogs;
  gardener.GetLinks(CharacterDialogs, 0, dialogs);
  ASSERT_EQ(dialogs.size(), 1u);
  ASSERT_TRUE(area.SetDialog(dialogs[0]));
  EXPECT_EQ(area.GetLines(),
            (std::vector<std::string>{"Lovely roses!", "Have you seen a brass key?", "Goodbye."}));
  EXPECT_EQ(area.GetOwnerCharacter(), gardener);
  const TRect& box = area.GetArea();
  for (size_t i = 0; i < area.GetLines().size(); ++i) EXPECT_LE(area.GetLineRects()[i].width, box.width);
  graphics.Clear();
  area.Draw();
  EXPECT_GT(graphics.Sprites().size(), 20u);  // the panel, the letters and an arrow

  // Two lines fit over the bar; the arrow at the panel's right brings the third.
  EXPECT_TRUE(area.IsLineVisible(1));
  EXPECT_FALSE(area.IsLineVisible(2));
  ASSERT_TRUE(area.IsDownShown());
  area.UpdateHover({626, 344});
  ASSERT_TRUE(area.IsDownHovered());
  area.Update();
  EXPECT_TRUE(area.IsLineVisible(2));
  EXPECT_TRUE(area.IsUpShown());

  const TRect farewell = area.GetLineRects()[2];
  area.UpdateHover({farewell.x + 2, farewell.y + 2});
  ASSERT_EQ(area.GetHoveredLine(), 2);
  area.Update();
  TObjectList parts;
  game.GetGameObject().GetLink(GameDialogAction).GetLinksSorted(ActionActionParts, parts);
  // The line and the answer, then the farewell's own action: the hero's
  // last word and the end of the game.
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[0].GetLink(ActionPartAltLink), hero);
  EXPECT_EQ(TTText(parts[1].GetLink(ActionPartLink)).GetText(), "Mind the tulips on your way out.");
  EXPECT_EQ(parts[1].GetLink(ActionPartAltLink), gardener);
  EXPECT_EQ(parts[2].GetInt(ActionPartCommand), eCmdSayText);
  EXPECT_EQ(parts[3].GetInt(ActionPartCommand), eCmdQuitGame);
  EXPECT_EQ(control.endedDialogs, 1);
}

TEST_F(DemoUi, TheKeyTakenFillsTheFirstSlotAndSaveAndLoadKeepTheBookmark) {
  TObjectList bars;
  game.GetGameObject().GetLinks(GameInterfaces, 0, bars);
  ASSERT_EQ(bars.size(), 1u);
  THInterface bar(bars[0]);
  TObjectHandle onDesk;
  ASSERT_TRUE(game.FindObjectByName("Key on the desk", eObjects, &onDesk));
  TObjectList actions;
  onDesk.GetLinks(ObjectActions, 0, actions);
  TObjectHandle take;
  for (const TObjectHandle& action : actions) {
    TObjectList parts;
    action.GetLinksSorted(ActionActionParts, parts);
    if (!parts.empty() && parts[0].GetInt(ActionPartCommand) == eCmdAddRemoveItem) take = action;
  }
  ASSERT_FALSE(take.IsEmpty());

  TGAction::AddRunningAction(take);
  TActionBuilder::Frame(clock, 10);
  TObjectList items;
  hero.GetLinks(CharacterItems, 0, items);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].GetName(), TUtf8String("Brass key"));
  // What the game control does when the current character's items change.
  bar.SetItems(items);
  ASSERT_EQ(bar.GetActiveSlotCount(), 3);
  ASSERT_NE(bar.ItemOnSlot(0), nullptr);
  EXPECT_EQ(bar.ItemOnSlot(0)->GetHandle(), items[0]);
  EXPECT_EQ(bar.ItemOnSlot(1), nullptr);
  // One item on three slots: neither arrow has anything to scroll to.
  ASSERT_NE(bar.GetScrollUpButton(), nullptr);
  ASSERT_NE(bar.GetScrollDownButton(), nullptr);
  EXPECT_FALSE(bar.GetScrollUpButton()->IsActive());
  EXPECT_FALSE(bar.GetScrollDownButton()->IsActive());
  graphics.Clear();
  bar.Paint();
  EXPECT_GE(graphics.Sprites().size(), 1u + 9u);  // the panel, the buttons and the key

  auto click = [&](const char* name) {
    for (THButton* button : bar.GetButtons())
      if (button->GetHandle().GetName() == TUtf8String(name)) {
        TObjectEvent event(kEventLeftClick, {}, {}, false, nullptr);
        button->HandleEvent(event);
        TActionBuilder::Frame(clock, 10);
        return true;
      }
    return false;
  };
  ASSERT_TRUE(click("Save"));
  ASSERT_TRUE(click("Load"));
  EXPECT_EQ(control.shell, (std::vector<std::string>{"save 1", "load 1"}));
}

}  // namespace
