// Interfaces choosing their next command, and the buttons' enabled state,
// command tests and texts.
#include "kstables/interface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datastruct/datagrp.h"
#include "kstables/button.h"
#include "kstables/condition.h"
#include "kstables/gameXmlNames.h"
#include "kstables/tableIds.h"
#include "kstables/textfixture.h"
#include "testsupport/log_capture.h"

namespace {

using namespace xmlname;

// Every button these tests make goes into the button list of one interface under the game.
class InterfaceCommands : public ::testing::Test, public TTextProject {
 protected:
  TObjectHandle NewButton(const char* name, int type) {
    TObjectHandle button = project.CreateObject(eButtons, interface, InterfaceButtons);
    button.SetName(TUtf8String(name));
    button.SetInt(ButtonType, type, kWriteNotify);
    return button;
  }
  // Negating the condition of a button with no condition linked makes it disabled, as
  // ButtonStateAndTexts shows.
  void Disable(TObjectHandle& button) { button.SetBool(ButtonConditionNegate, true, kWriteNotify); }
  std::string Active() { return interface.GetLink(InterfaceActiveCommand).GetName().ToWx(); }
  void Activate(const TObjectHandle& button) { interface.AddLink(InterfaceActiveCommand, button, false); }

  TObjectHandle interface = project.CreateObject(eInterfaces, project.GetGameObject(), GameInterfaces);
};

// Starting from walk, the selection skips look because it is disabled, and skips the placeholder,
// scroll, area and group buttons because they are not commands. It takes "take", then "use" (a
// command in a group counts), then wraps back to walk.
TEST_F(InterfaceCommands, NextCommandSkipsWhatIsNoUsableCommandAndWraps) {
  TObjectHandle walk = NewButton("walk", eButtonCommand);
  TObjectHandle look = NewButton("look", eButtonCommand);
  NewButton("slot", eButtonPlaceholder);
  NewButton("up", eButtonScrollUp);
  NewButton("area", eButtonActionArea);
  NewButton("group", eButtonCommandGroup);
  TObjectHandle take = NewButton("take", eButtonCommand);
  TObjectHandle use = NewButton("use", eButtonCommandInGroup);
  Disable(look);

  TTInterface bar(interface);
  Activate(walk);
  bar.SelectNextCommand();
  EXPECT_EQ(Active(), "take");
  bar.SelectNextCommand();
  EXPECT_EQ(Active(), "use");
  bar.SelectNextCommand();
  EXPECT_EQ(Active(), "walk");

  // The order values decide, not the list order.
  take.Get()->SetOrder(-1);
  // With take's order at -1, take moves to the front, so after walk comes use and the wrap lands
  // on take.
  Activate(walk);
  bar.SelectNextCommand();
  EXPECT_EQ(Active(), "use");
  bar.SelectNextCommand();
  EXPECT_EQ(Active(), "take");
}

// When no other command is usable, the selection falls back to the active one.
TEST_F(InterfaceCommands, TheOnlyUsableCommandStaysActive) {
  TObjectHandle walk = NewButton("walk", eButtonCommand);
  TObjectHandle look = NewButton("look", eButtonCommand);
  Disable(look);
  Activate(walk);
  TTInterface(interface).SelectNextCommand();
  EXPECT_EQ(Active(), "walk");
}

// With nothing active there is nothing to step from, so the link stays empty.
TEST_F(InterfaceCommands, NothingActiveOrAForeignButtonChangesNothing) {
  NewButton("walk", eButtonCommand);
  TTInterface bar(interface);
  bar.SelectNextCommand();
  EXPECT_TRUE(interface.GetLink(InterfaceActiveCommand).IsNull());

  // This button has no parent and field -1, so it is in no interface's list, and selecting the
  // next command leaves it active.
  TObjectHandle stranger = project.CreateObject(eButtons, TObjectHandle(), -1);
  stranger.SetName(TUtf8String("stranger"));
  Activate(stranger);
  bar.SelectNextCommand();
  EXPECT_EQ(Active(), "stranger");
}

TEST_F(InterfaceCommands, ButtonStateAndTexts) {
  TObjectHandle button = NewButton("look", eButtonCommand);
  TTButton look(button);
  EXPECT_TRUE(look.IsEnabled());
  button.SetBool(ButtonConditionNegate, true, kWriteNotify);
  EXPECT_FALSE(look.IsEnabled());

  // A new condition reads false, so with negation set the button is enabled again. Flipping either
  // the condition or the negation disables it.
  TObjectHandle condition = project.CreateObject(eConditions, interface, InterfaceConditions);
  button.AddLink(ButtonCondition, condition, false);
  EXPECT_TRUE(look.IsEnabled());  // false condition, negated
  TTCondition(condition).SetValue(true);
  EXPECT_FALSE(look.IsEnabled());
  button.SetBool(ButtonConditionNegate, false, kWriteNotify);
  EXPECT_TRUE(look.IsEnabled());

  // Only eButtonCommand and eButtonCommandInGroup count as commands.
  const std::pair<int, bool> commands[] = {{eButtonPlaceholder, false}, {eButtonScrollUp, false},
                                           {eButtonScrollDown, false},  {eButtonCommand, true},
                                           {eButtonActionArea, false},  {eButtonCommandGroup, false},
                                           {eButtonCommandInGroup, true}};
  for (const auto& [type, isCommand] : commands) {
    button.SetInt(ButtonType, type, kWriteNotify);
    EXPECT_EQ(look.IsCommand(), isCommand) << type;
  }

  // A button is the standard command only when the interface links it as such. Another button, or
  // a button made with no object, is not.
  EXPECT_FALSE(look.IsStandardCommand());
  interface.AddLink(InterfaceStandardCommand, button, false);
  EXPECT_TRUE(look.IsStandardCommand());
  EXPECT_FALSE(TTButton(NewButton("walk", eButtonCommand)).IsStandardCommand());
  EXPECT_FALSE(TTButton().IsStandardCommand());

  // Name and conjunction texts come from the linked text objects in the project's language. A
  // button made with no object gives an empty name.
  TTText(button.GetLink(ButtonName)).GetOrAddTextEntry(LanguageId()).text = TUtf8String("Look at");
  TTText(button.GetLink(ButtonConjunction)).GetOrAddTextEntry(LanguageId()).text = TUtf8String("with");
  EXPECT_EQ(look.GetNameText(), "Look at");
  EXPECT_EQ(look.GetConjunctionText(), "with");
  EXPECT_EQ(TTButton().GetNameText(), "");
}

// The member's parent is the group button rather than the interface. The log capture checks that
// asking for the standard command writes no warning or error.
TEST_F(InterfaceCommands, AButtonInsideACommandGroupAsksNoOtherTableForTheStandardCommand) {
  TObjectHandle group = NewButton("verbs", eButtonCommandGroup);
  TObjectHandle member = project.CreateObject(eButtons, group, ButtonGroup);
  TLogCapture log;
  EXPECT_FALSE(TTButton(member).IsStandardCommand());
  EXPECT_EQ(log.Count(LOG_WARNING) + log.Count(LOG_ERROR), 0u);
}

}  // namespace
