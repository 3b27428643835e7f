// Buttons: the kinds made by ButtonType, their condition trees (however
// deep, with cycles reported), re-linked conditions, their own animation,
// and what a click on a command or an arrow does before the button's
// action is looked for.
#include "ksplayer/interfaces/buttonGame.h"

#include <gtest/gtest.h>

#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/interfaces/interfaceEvth.h"
#include "kstables/button.h"
#include "kstables/condition.h"
#include "testsupport/action_builder.h"
#include "testsupport/log_capture.h"
#include "uiFixture.h"

namespace {

using namespace xmlname;

class ButtonTest : public ::testing::Test {
 protected:
  // `project` refers into `ui`, so the declared order of the members (ui, project, build) is what
  // lets build use it here.
  ButtonTest() : build(project) {
    bar = project.Interface("Bar");
    bar.SetSprite(InterfaceSprite, ui.Sprite("bar", {0, 0}, 100, 40), kWriteOnChange);
  }
  // A combination of two conditions.
  TObjectHandle Both(const std::string& name, const TObjectHandle& a, const TObjectHandle& b) {
    // An And of the two sides, not itself a variable; an empty handle leaves its side unlinked, as
    // the tree test does for Outer's second side.
    TObjectHandle made = project.game.CreateObject(eConditions, project.scene, SceneConditions);
    made.SetName(TUtf8String(name));
    made.SetBool(ConditionIsVariable, false, kWriteOnChange);
    made.SetInt(ConditionOperator, eConditionAnd, kWriteOnChange);
    if (!a.IsEmpty()) made.AddLink(ConditionCondition1, a, false);
    if (!b.IsEmpty()) made.AddLink(ConditionCondition2, b, false);
    return made;
  }
  TObjectHandle Plain(const std::string& name, bool value) {
    TObjectHandle made = build.Condition(name, value);
    // Marked as a variable: these leaves, never the combinations above them, are what a button
    // registers, as the tree tests count.
    made.SetBool(ConditionIsVariable, true, kWriteOnChange);
    return made;
  }

  TUiFixture ui;
  TTestProject& project = ui.runtime.project;
  TActionBuilder build;
  TObjectHandle bar;
};

TEST_F(ButtonTest, ButtonTypesMakeTheirKinds) {
  struct TCase {
    int type;
    bool made;
    bool command;
    bool scrollUp;
  };
  // Of these types, 5, 7 and -1 make no button, 3 and 6 make commands, and type 1 is the only
  // arrow that scrolls up.
  const TCase cases[] = {{0, true, false, false}, {1, true, false, true},  {2, true, false, false},
                         {3, true, true, false},  {4, true, false, false}, {5, false, false, false},
                         {6, true, true, false},  {7, false, false, false}, {-1, false, false, false}};
  for (const TCase& c : cases) {
    // No interface is passed, yet each button made must say it is in one.
    auto button = CreateButton(project.Button(bar, "B" + std::to_string(c.type), c.type), nullptr);
    EXPECT_EQ(button != nullptr, c.made) << c.type;
    if (!button) continue;
    EXPECT_EQ(dynamic_cast<TGCommand*>(button.get()) != nullptr, c.command) << c.type;
    if (auto* arrow = dynamic_cast<TGScrollButton*>(button.get())) {
      EXPECT_EQ(arrow->IsScrollUp(), c.scrollUp);
    }
    EXPECT_TRUE(button->IsInInterface());
  }
  // An empty handle makes no button at all.
  EXPECT_EQ(CreateButton({}, nullptr), nullptr);
}

TEST_F(ButtonTest, AnEmptyConditionHoldsUnlessNegated) {
  TObjectHandle button = project.Button(bar, "Look");
  // With no condition linked the button is active; negating turns that to inactive.
  EXPECT_TRUE(THButton(button, nullptr).IsActive());
  button.SetBool(ButtonConditionNegate, true, kWriteOnChange);
  EXPECT_FALSE(THButton(button, nullptr).IsActive());
}

TEST_F(ButtonTest, AnyPlainConditionOfTheTreeReevaluatesTheInterface) {
  TObjectHandle deep = Plain("Deep", true);
  TObjectHandle other = Plain("Other", true);
  TObjectHandle look = project.Button(bar, "Look");
  // Outer holds Inner, which holds the two leaves: both leaves register however deep they sit, and
  // flipping `deep` alone flips the button.
  look.AddLink(ButtonCondition, Both("Outer", Both("Inner", other, deep), {}), false);
  THInterface shown(bar);
  THButton* button = shown.GetButtons().front();
  EXPECT_TRUE(button->IsActive());
  EXPECT_EQ(button->GetRegisteredConditions().size(), 2u);
  TTCondition(deep).SetValue(false);
  EXPECT_FALSE(button->IsActive());
  TTCondition(deep).SetValue(true);
  EXPECT_TRUE(button->IsActive());

  // Re-linked: the old tree no longer speaks to the button.
  TObjectHandle fresh = Plain("Fresh", true);
  // True replaces the link: afterwards only `fresh` is registered, and the unchanged refresh count
  // shows a change to `deep` no longer reaches the interface.
  look.AddLink(ButtonCondition, fresh, true);
  EXPECT_EQ(button->GetRegisteredConditions(), TObjectList{fresh});
  const int refreshes = ui.control.mouseRefreshes;
  TTCondition(deep).SetValue(false);
  EXPECT_EQ(ui.control.mouseRefreshes, refreshes);
  TTCondition(fresh).SetValue(false);
  EXPECT_FALSE(button->IsActive());
}

TEST_F(ButtonTest, ACyclicConditionIsReportedOnce) {
  TObjectHandle value = Plain("Value", true);
  TObjectHandle a = Both("A", value, {});
  TObjectHandle b = Both("B", a, {});
  // Closing the loop: A's second side is B, whose first side is A.
  a.AddLink(ConditionCondition2, b, false);  // A -> B -> A
  TObjectHandle look = project.Button(bar, "Look");
  look.AddLink(ButtonCondition, a, false);
  TLogCapture log;
  // Built under the log capture, so the warning its construction writes is caught; the walk still
  // ends, registering only the leaf `Value`.
  THButton button(look, nullptr);
  const std::string id = [](const TObjectHandle& c) { return std::to_string(c.GetObjectId().GetObjectId()); }(a);
  const std::string idB = std::to_string(b.GetObjectId().GetObjectId());
  EXPECT_TRUE(log.HasWarning("Condition 'A' (id: " + id + ") has a cyclic reference: 'A' (id: " + id + ") - 'B' (id: " +
                                 idB + ") - 'A' (id: " + id + ")",
                             false));
  EXPECT_EQ(button.GetRegisteredConditions(), TObjectList{value});
}

TEST_F(ButtonTest, ItsAnimationPlaysWhileItIsActive) {
  TObjectHandle look = project.Button(bar, "Look");
  TObjectHandle glow = project.Animation(look, ButtonAnimations, "Glow", project.Frames({"g1", "g2"}));
  look.AddLink(ButtonAnimation, glow, false);
  THButton button(look, nullptr);
  ASSERT_NE(button.GetMainAnimation(), nullptr);
  EXPECT_TRUE(TGAnimation::IsAnimationRunning(glow));
  // Active already, so the count stays 1: no second copy of the glow starts.
  button.SetActive(true);  // already active: nothing changes
  EXPECT_EQ(TGAnimation::GetRunningAnimationCount(), 1);
  // Inactive drops and stops the main animation; active again starts a new one.
  button.SetActive(false);
  EXPECT_EQ(button.GetMainAnimation(), nullptr);
  EXPECT_FALSE(TGAnimation::IsAnimationRunning(glow));
  button.SetActive(true);
  EXPECT_NE(button.GetMainAnimation(), nullptr);
  EXPECT_TRUE(TGAnimation::IsAnimationRunning(glow));
}

TEST_F(ButtonTest, ACommandClickedBecomesTheActiveCommandFirst) {
  TObjectHandle walk = project.Button(bar, "Walk");
  TObjectHandle look = project.Button(bar, "Look");
  TObjectHandle seen = build.Value("Seen", 0);
  TObjectHandle own = project.OwnAction(look, ButtonActions, "Look at itself", 6);
  own.AddLink(ActionCommand, look, false);
  build.Part(own, {eCmdSetValue, seen, {}, 0, 1});
  THInterface shown(bar);
  // The interface starts with Walk, its first button, as the active command.
  ASSERT_EQ(bar.GetLink(InterfaceActiveCommand), walk);
  // The event names Walk, yet Look, whose button handles it, becomes the command: the handling
  // button decides.
  TObjectEvent click(kEventLeftClick, walk, {}, false, nullptr);
  shown.GetButtons()[1]->HandleEvent(click);
  EXPECT_EQ(bar.GetLink(InterfaceActiveCommand), look);
  EXPECT_EQ(project.gameObject.GetLink(GameActiveCommand), look);
  // Look's own action is found on this same click because Look was made the active command before
  // the action was looked for; its part runs in the next frame.
  EXPECT_NE(TGAction::FindRunningAction(own), nullptr);  // found on the first click
  TActionBuilder::Frame(ui.runtime.clock, 10);
  EXPECT_EQ(seen.GetInt(ValueInt), 1);
}

// Command groups nest in command groups as deep as the author made them: a
// command at the bottom still finds its interface.
TEST_F(ButtonTest, ACommandDeepInsideGroupsBecomesTheActiveCommand) {
  TObjectHandle holder = project.Button(bar, "Outermost group", eButtonCommandGroup);
  // Eleven more groups below the outermost, then the command at the twelfth level.
  for (int level = 0; level < 12; ++level) {
    TObjectHandle group = project.game.CreateObject(eButtons, holder, ButtonGroup);
    group.SetInt(ButtonType, level < 11 ? eButtonCommandGroup : eButtonCommandInGroup, kWriteOnChange);
    holder = group;
  }
  // Made with no interface: the command reaches `bar` through the chain of group links above it.
  auto command = CreateButton(holder, nullptr);
  ASSERT_NE(dynamic_cast<TGCommand*>(command.get()), nullptr);
  TObjectEvent click(kEventLeftClick, {}, {}, false, nullptr);
  command->HandleEvent(click);
  EXPECT_EQ(bar.GetLink(InterfaceActiveCommand), holder);
}

TEST_F(ButtonTest, AnArrowMovesTheListByOneStepWhateverItHolds) {
  bar.SetInt(InterfaceScrollStepSize, 4, kWriteOnChange);
  bar.SetInt(InterfaceItemsScrollPosition, 0, kWriteOnChange);
  TObjectHandle down = project.Button(bar, "Down", eButtonScrollDown);
  TObjectHandle up = project.Button(bar, "Up", eButtonScrollUp);
  // Left unwatched, the interface lets any position stand, so the arrows' steps can be read off as
  // plain sums.
  TGInterface unwatched(bar);  // no reaction to the write: nothing clamps it
  TObjectEvent click(kEventLeftClick, {}, {}, false, nullptr);
  TGScrollButton(down, &unwatched).HandleEvent(click);
  // Down adds one step: 0 + 4 = 4.
  EXPECT_EQ(bar.GetInt(InterfaceItemsScrollPosition), 4);
  // A hold steps like a click: two holds up give 4 - 4 - 4 = -4, below zero since nothing clamps.
  TObjectEvent hold(kEventLeftHold, {}, {}, false, nullptr);
  TGScrollButton(up, &unwatched).HandleEvent(hold);
  TGScrollButton(up, &unwatched).HandleEvent(hold);
  EXPECT_EQ(bar.GetInt(InterfaceItemsScrollPosition), -4);
  TObjectEvent enter(kEventMouseEnters, {}, {}, false, nullptr);
  // A mouse entering does not scroll.
  TGScrollButton(up, &unwatched).HandleEvent(enter);
  EXPECT_EQ(bar.GetInt(InterfaceItemsScrollPosition), -4);
}

}  // namespace
