// The dialog choice area: which parts are offered and how their lines are
// laid out, scrolled, hovered and drawn; the dialog action a chosen line
// builds and starts, with where the conversation goes next.
#include "ksplayer/interfaces/dialogArea.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/actions/actionGame.h"
#include "kstables/condition.h"
#include "testsupport/action_builder.h"
#include "uiFixture.h"

namespace {

using namespace xmlname;

class DialogAreaTest : public ::testing::Test {
 protected:
  DialogAreaTest() {
    ui.control.dialogArea = &area;
    inactive = ui.BitmapFont("Inactive", 20, 0x808080);
    active = ui.BitmapFont("Active", 20, 0x00FFFF);
    ui.CreateFonts();
    hero = project.Character("Hero", project.scene);
    gardener = project.Character("Gardener", project.scene);
    project.gameObject.AddLink(GameCurrentCharacter, hero, false);
    hero.AddLink(CharacterActiveDialogFont, active, false);
    hero.AddLink(CharacterInactiveDialogFont, inactive, false);
    hero.SetRect(CharacterDialogArea, TRect{10, 100, 300, 75}, kWriteOnChange);
    hero.SetInt(CharacterDialogVerticalSpace, 5, kWriteOnChange);
    hero.SetSprite(CharacterDialogActiveScrollUp, ui.Sprite("up_lit", {400, 100}), kWriteOnChange);
    hero.SetSprite(CharacterDialogInactiveScrollUp, ui.Sprite("up", {400, 100}), kWriteOnChange);
    hero.SetSprite(CharacterDialogActiveScrollDown, ui.Sprite("down_lit", {400, 150}), kWriteOnChange);
    hero.SetSprite(CharacterDialogInactiveScrollDown, ui.Sprite("down", {400, 150}), kWriteOnChange);
    dialog = Dialog(gardener, CharacterDialogs);
    // A running game's: the dialog action is one the game makes in play.
    project.game.BeginPlay();
  }

  TObjectHandle Dialog(const TObjectHandle& owner, int field) {
    return project.game.CreateObject(eDialogs, owner, field);
  }
  TObjectHandle Part(const TObjectHandle& inDialog, const std::string& text, bool available = true) {
    TObjectHandle part = project.game.CreateObject(eDialogParts, inDialog, DialogDialogParts);
    part.AddLink(DialogPartText, ui.Text(text), false);
    part.SetBool(DialogPartAvailable, available, kWriteOnChange);
    return part;
  }
  std::vector<int> LineTops() const {
    std::vector<int> tops;
    for (const TRect& rect : area.GetLineRects()) tops.push_back(rect.y);
    return tops;
  }
  // The rows at which letters were drawn, and in which font's colour.
  std::set<int> DrawnRows() {
    ui.runtime.graphics.Clear();
    area.Draw();
    std::set<int> rows;
    for (const auto& sprite : ui.runtime.graphics.Sprites())
      if (sprite.dest.width == 8) rows.insert(static_cast<int>(sprite.dest.y));
    return rows;
  }
  void Click(TPoint at) {
    area.UpdateHover(at);
    area.Update();
  }
  // The commands and links of the started dialog action's parts.
  struct TMadePart {
    int command;
    TObjectHandle link;
    TObjectHandle altLink;
    bool operator==(const TMadePart& other) const {
      return command == other.command && link == other.link && altLink == other.altLink;
    }
  };
  std::vector<TMadePart> DialogActionParts() {
    TObjectList parts;
    project.gameObject.GetLink(GameDialogAction).GetLinksSorted(ActionActionParts, parts);
    std::vector<TMadePart> made;
    for (const TObjectHandle& part : parts)
      made.push_back({part.GetInt(ActionPartCommand), part.GetLink(ActionPartLink), part.GetLink(ActionPartAltLink)});
    return made;
  }

  TUiFixture ui;
  TTestProject& project = ui.runtime.project;
  TDialogArea area;
  TObjectHandle inactive, active, hero, gardener, dialog;
};

TEST_F(DialogAreaTest, LinesLieOneUnderTheOtherAndScroll) {
  for (const char* text : {"AB", "BA", "AA", "BB", "AB"}) Part(dialog, text);
  Part(dialog, "BB", false);  // not available: not offered
  ASSERT_TRUE(area.SetDialog(dialog));
  EXPECT_EQ(area.GetLines().size(), 5u);
  EXPECT_EQ(LineTops(), (std::vector<int>{100, 125, 150, 175, 200}));
  EXPECT_EQ(area.GetLineRects()[0], (TRect{10, 100, 17, 20}));
  EXPECT_FALSE(area.IsUpShown());
  EXPECT_TRUE(area.IsDownShown());
  EXPECT_EQ(DrawnRows(), (std::set<int>{100, 125, 150}));  // 175..194 lies past the area's last row, 174

  Click({405, 155});  // the down arrow
  EXPECT_EQ(LineTops(), (std::vector<int>{75, 100, 125, 150, 175}));
  EXPECT_EQ(area.GetScrollIndex(), 1);
  EXPECT_TRUE(area.IsUpShown());
  EXPECT_EQ(DrawnRows(), (std::set<int>{100, 125, 150}));
  EXPECT_FALSE(area.IsLineVisible(0));

  Click({405, 155});
  EXPECT_EQ(area.GetScrollIndex(), 2);
  EXPECT_FALSE(area.IsDownShown());  // the last line is in
  Click({405, 155});
  EXPECT_EQ(area.GetScrollIndex(), 2);
  Click({405, 105});  // the up arrow
  EXPECT_EQ(area.GetScrollIndex(), 1);
  EXPECT_EQ(LineTops(), (std::vector<int>{75, 100, 125, 150, 175}));
}

// A line higher than the area can be scrolled out whole; the way back up
// stays open from there.
TEST_F(DialogAreaTest, UpScrollsFromTheVeryEnd) {
  Part(dialog, "AB<br/>AB<br/>AB<br/>AB");  // 80 rows in an area of 75
  ASSERT_TRUE(area.SetDialog(dialog));
  ASSERT_TRUE(area.IsDownShown());
  Click({405, 155});
  EXPECT_EQ(area.GetScrollIndex(), 1);
  EXPECT_EQ(LineTops(), std::vector<int>{15});
  ASSERT_TRUE(area.IsUpShown());
  Click({405, 105});
  EXPECT_EQ(area.GetScrollIndex(), 0);
  EXPECT_EQ(LineTops(), std::vector<int>{100});
}

TEST_F(DialogAreaTest, TheLineUnderTheMouseIsLitUnlessAnArrowIs) {
  for (const char* text : {"AB", "BA", "AA", "BB"}) Part(dialog, text);
  // The down arrow lies over the second line.
  hero.SetSprite(CharacterDialogActiveScrollDown, ui.Sprite("down_lit", {12, 125}), kWriteOnChange);
  hero.SetSprite(CharacterDialogInactiveScrollDown, ui.Sprite("down", {12, 125}), kWriteOnChange);
  ASSERT_TRUE(area.SetDialog(dialog));
  // The picture each line's letters were drawn from, by row.
  auto pictures = [&] {
    ui.runtime.graphics.Clear();
    area.Draw();
    std::map<int, std::string> byRow;
    for (const auto& sprite : ui.runtime.graphics.Sprites())
      if (sprite.dest.width == 8) byRow[static_cast<int>(sprite.dest.y)] = sprite.picture;
    return byRow;
  };
  EXPECT_TRUE(area.UpdateHover({22, 105}));
  EXPECT_EQ(area.GetHoveredLine(), 0);
  auto lit = pictures();
  EXPECT_NE(lit[100], lit[150]);
  EXPECT_EQ(lit[125], lit[150]);
  EXPECT_FALSE(area.UpdateHover({23, 106}));  // nothing changed

  EXPECT_TRUE(area.UpdateHover({20, 122}));  // the gap between two lines
  EXPECT_FALSE(area.HasHoveredLine());
  area.UpdateHover({20, 180});  // the fourth line straddles the area's bottom
  EXPECT_FALSE(area.HasHoveredLine());

  area.UpdateHover({14, 130});  // the second line and the arrow over it
  EXPECT_EQ(area.GetHoveredLine(), 1);
  EXPECT_TRUE(area.IsDownHovered());
  lit = pictures();
  EXPECT_EQ(lit[100], lit[125]);
  EXPECT_EQ(lit[125], lit[150]);
}

TEST_F(DialogAreaTest, LineTextsAreCutWrappedAndMeasured) {
  Part(dialog, "AB<br/>BA");
  Part(dialog, "AB<p=2000>BA BA");
  Part(dialog, "AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB");
  hero.SetRect(CharacterDialogArea, TRect{10, 100, 60, 300}, kWriteOnChange);
  ASSERT_TRUE(area.SetDialog(dialog));
  ASSERT_EQ(area.GetLines().size(), 3u);
  EXPECT_EQ(area.GetLines()[0], "AB\nBA");
  EXPECT_EQ(area.GetLineRects()[0].height, 40);
  EXPECT_EQ(area.GetLines()[1], "AB");
  // 17 pixels a word, 5 a blank: two words to a row of 60.
  EXPECT_EQ(area.GetLines()[2].substr(0, 9), "AB AB\nAB ");
  EXPECT_EQ(area.GetLineRects()[2].width, 41);  // letters and blanks one pixel apart
  EXPECT_EQ(LineTops()[1], 145);
}

TEST_F(DialogAreaTest, WithoutAnAreaTheLinesStartAtTheScreensCorner) {
  Part(dialog, "AB");
  for (const TRect& rect : {TRect{10, -1, 300, 75}, TRect{10, 40, 300, 1}}) {
    hero.SetRect(CharacterDialogArea, rect, kWriteOnChange);
    ASSERT_TRUE(area.SetDialog(dialog));
    EXPECT_EQ(area.GetArea(), (TRect{0, 0, 640, 360}));
    EXPECT_EQ(LineTops(), std::vector<int>{0});
  }
}

TEST_F(DialogAreaTest, PartsAreOfferedByAvailabilityAndCondition) {
  TActionBuilder build(project);
  TObjectHandle open = build.Condition("Open", false);
  Part(dialog, "AA");
  TObjectHandle locked = Part(dialog, "AB");
  locked.AddLink(DialogPartCondition, open, false);
  TObjectHandle notLocked = Part(dialog, "BA");
  notLocked.AddLink(DialogPartCondition, open, false);
  notLocked.SetBool(DialogPartConditionNegate, true, kWriteOnChange);
  ASSERT_TRUE(area.SetDialog(dialog));
  EXPECT_EQ(area.GetLines(), (std::vector<std::string>{"AA", "BA"}));
  TTCondition(open).SetValue(true);
  ASSERT_TRUE(area.SetDialog(dialog));
  EXPECT_EQ(area.GetLines(), (std::vector<std::string>{"AA", "AB"}));

  // Nothing to choose: no lines, no arrows, a click starts nothing.
  TObjectHandle empty = Dialog(gardener, CharacterDialogs);
  Part(empty, "AB", false);
  ASSERT_TRUE(area.SetDialog(empty));
  EXPECT_TRUE(area.GetLines().empty());
  EXPECT_FALSE(area.IsUpShown() || area.IsDownShown());
  Click({20, 105});
  EXPECT_TRUE(TGAction::GetRunningActions().empty());
  EXPECT_FALSE(area.SetDialog({}));
  EXPECT_TRUE(area.GetDialog().IsEmpty());
}

TEST_F(DialogAreaTest, AChosenLineIsSaidAnsweredActedAndLeadsOn) {
  TActionBuilder build(project);
  TObjectHandle part = Part(dialog, "AB");
  TObjectHandle answer = ui.Text("BA");
  part.AddLink(DialogPartAnswerText, answer, false);
  TObjectHandle own = build.Action("Shrug", {{eCmdPause, {}, {}, 100}, {eCmdPause, {}, {}, 200}});
  part.AddLink(DialogPartAction, own, false);
  TObjectHandle next = Dialog(part, DialogPartNextDialog);
  Part(next, "BB");
  ASSERT_TRUE(area.SetDialog(dialog));
  EXPECT_EQ(area.GetOwnerCharacter(), gardener);

  Click({20, 105});
  const TObjectHandle action = project.gameObject.GetLink(GameDialogAction);
  ASSERT_FALSE(action.IsNull());
  EXPECT_FALSE(action == own);  // a copy
  const std::vector<TMadePart> parts = DialogActionParts();
  ASSERT_EQ(parts.size(), 5u);
  EXPECT_EQ(parts[0], (TMadePart{eCmdSayText, part.GetLink(DialogPartText), hero}));
  EXPECT_EQ(parts[1], (TMadePart{eCmdSayText, answer, gardener}));
  EXPECT_EQ(parts[2].command, eCmdPause);
  EXPECT_EQ(parts[3].command, eCmdPause);
  EXPECT_EQ(parts[4], (TMadePart{eCmdStartDialog, next, {}}));
  EXPECT_NE(TGAction::FindRunningAction(action), nullptr);
  EXPECT_EQ(ui.control.endedDialogs, 1);
  EXPECT_TRUE(area.GetDialog().IsEmpty());
  // The project's own action is untouched.
  TObjectList ownParts;
  own.GetLinksSorted(ActionActionParts, ownParts);
  EXPECT_EQ(ownParts.size(), 2u);
}

TEST_F(DialogAreaTest, AnAlternativeTextAndALinkedActionAreUsed) {
  TActionBuilder build(project);
  TObjectHandle part = Part(dialog, "AB");
  TObjectHandle alternative = ui.Text("AA");
  part.AddLink(DialogPartAltText, alternative, false);
  part.SetBool(DialogPartUseAltText, true, kWriteOnChange);
  part.SetInt(DialogPartReturn, 2, kWriteOnChange);
  TObjectHandle linked = build.Action("Linked", {{eCmdPause, {}, {}, 100}});
  part.AddLink(DialogPartLinkedAction, linked, false);
  part.AddLink(DialogPartAction, build.Action("Own", {{eCmdQuitGame}}), false);
  ASSERT_TRUE(area.SetDialog(dialog));
  Click({20, 105});
  const std::vector<TMadePart> parts = DialogActionParts();
  // The answer's link is set (to the empty text every line is made with):
  // its part is made, and says nothing.
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0], (TMadePart{eCmdSayText, alternative, hero}));
  EXPECT_EQ(parts[1].command, eCmdSayText);
  EXPECT_TRUE(parts[1].link == part.GetLink(DialogPartAnswerText));
  EXPECT_EQ(parts[2].command, eCmdPause);

  // An action that starts with the line's own part is taken as it is.
  TObjectHandle prepared = Part(dialog, "BA");
  prepared.SetInt(DialogPartReturn, 2, kWriteOnChange);
  prepared.AddLink(DialogPartAction, build.Action("Prepared", {{eCmdSayText, prepared}, {eCmdPause}}), false);
  ASSERT_TRUE(area.SetDialog(dialog));
  Click({20, 130});
  EXPECT_EQ(DialogActionParts().size(), 2u);
}

TEST_F(DialogAreaTest, ReturnLeadsBackToThisOrTheUpperDialogOrEnds) {
  // upper: "AA" leads into this dialog, "BB" stays available.
  TObjectHandle upper = Dialog(gardener, CharacterDialogs);
  TObjectHandle into = Part(upper, "AA");
  Part(upper, "BB");
  TObjectHandle inner = Dialog(into, DialogPartNextDialog);
  struct TCase {
    const char* name;
    int returnKind;
    bool otherPartLeft;
    bool removed;
    TObjectHandle expected;
  };
  const TCase cases[] = {
      {"0: back to the same dialog", 0, true, false, inner},
      {"0, nothing left: up a level", 0, false, true, upper},
      {"1: the upper dialog", 1, true, false, upper},
      {"2: the conversation ends", 2, true, false, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TObjectList old;
    inner.GetLinks(DialogDialogParts, 0, old);
    for (TObjectHandle& part : old) part.Delete();
    TObjectHandle part = Part(inner, "AB");
    part.SetInt(DialogPartReturn, c.returnKind, kWriteOnChange);
    part.SetBool(DialogPartRemove, c.removed, kWriteOnChange);
    if (c.otherPartLeft) Part(inner, "BA");
    ASSERT_TRUE(area.SetDialog(inner));
    Click({20, 105});
    const std::vector<TMadePart> parts = DialogActionParts();
    ASSERT_FALSE(parts.empty());
    if (c.expected.IsEmpty())
      EXPECT_NE(parts.back().command, eCmdStartDialog);
    else
      EXPECT_EQ(parts.back(), (TMadePart{eCmdStartDialog, c.expected, {}}));
    EXPECT_EQ(part.GetBool(DialogPartAvailable), !c.removed);
    TGAction::DeleteAllRunningActions();
  }
  // A top-level dialog has no upper one to return to.
  TObjectHandle part = Part(upper, "AB");
  part.SetInt(DialogPartReturn, 1, kWriteOnChange);
  ASSERT_TRUE(area.SetDialog(upper));
  Click({20, 155});
  EXPECT_NE(DialogActionParts().back().command, eCmdStartDialog);
}

TEST_F(DialogAreaTest, ARemovedPartIsNotOfferedAgain) {
  TObjectHandle gone = Part(dialog, "AB");
  gone.SetBool(DialogPartRemove, true, kWriteOnChange);
  Part(dialog, "BA");
  ASSERT_TRUE(area.SetDialog(dialog));
  Click({20, 105});
  EXPECT_FALSE(gone.GetBool(DialogPartAvailable));
  ASSERT_TRUE(area.SetDialog(dialog));
  EXPECT_EQ(area.GetLines(), std::vector<std::string>{"BA"});
}

// The dialog action that still runs keeps its parts: the next line gets a
// new action, and the old one goes once it has ended.
TEST_F(DialogAreaTest, ARunningDialogActionIsNeverStripped) {
  Part(dialog, "AB").SetInt(DialogPartReturn, 2, kWriteOnChange);
  ASSERT_TRUE(area.SetDialog(dialog));
  Click({20, 105});
  TObjectHandle first = project.gameObject.GetLink(GameDialogAction);
  ASSERT_EQ(DialogActionParts().size(), 2u);  // the line and its empty answer
  // It waits in its first part (the text), so it still runs.
  TActionBuilder build(project);
  TObjectList firstParts;
  first.GetLinksSorted(ActionActionParts, firstParts);
  firstParts[0].SetInt(ActionPartCommand, eCmdPause, kWriteOnChange);
  firstParts[0].SetInt(ActionPartInt, 10000, kWriteOnChange);
  TActionBuilder::Frame(ui.runtime.clock, 10);
  ASSERT_NE(TGAction::FindRunningAction(first), nullptr);

  ASSERT_TRUE(area.SetDialog(dialog));
  Click({20, 105});
  TObjectHandle second = project.gameObject.GetLink(GameDialogAction);
  EXPECT_FALSE(second == first);
  TObjectList kept;
  first.GetLinksSorted(ActionActionParts, kept);
  EXPECT_EQ(kept.size(), 2u);
  EXPECT_FALSE(first.IsNull());

  // Once it has ended and no longer runs, the next choice deletes it; the
  // current action, which has ended too, is stripped and used again.
  TGAction::DeleteRunningAction(first, true);
  for (int i = 0; i < 3; ++i) TActionBuilder::Frame(ui.runtime.clock, 10);
  TGAction::DeleteAllRunningActions();
  ASSERT_TRUE(area.SetDialog(dialog));
  Click({20, 105});
  EXPECT_TRUE(first.IsNull());
  EXPECT_TRUE(project.gameObject.GetLink(GameDialogAction) == second);
  EXPECT_EQ(DialogActionParts().size(), 2u);
}

}  // namespace
