// Actions and action parts: new-object defaults, part renaming, display
// names and the command predicates.
#include "kstables/action.h"

#include <gtest/gtest.h>

#include "datastruct/datagrp.h"
#include "kstables/actionPart.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"

namespace {

using namespace xmlname;

// Each test gets its own TKestrovaneGame, so objects and links made in one test never reach
// another; game is the project's game object and parents most objects created here.
class Actions : public ::testing::Test {
 protected:
  // Creates the part through the action's ActionActionParts link, so it joins that action's list
  // of parts, then sets its command and its raw name.
  TObjectHandle NewPart(const TObjectHandle& action, int command, const char* name) {
    TObjectHandle part = project.CreateObject(eActionParts, action, ActionActionParts);
    part.SetInt(ActionPartCommand, command, kWriteOnChange);
    part.SetName(TUtf8String(name));
    return part;
  }
  // Reads the parts through GetLinksSorted; the expected lists in these tests are in creation
  // order, so that is the order this returns for them.
  std::vector<std::string> PartNames(const TObjectHandle& action) {
    TObjectList parts;
    action.GetLinksSorted(ActionActionParts, parts);
    std::vector<std::string> names;
    for (const TObjectHandle& part : parts) names.push_back(part.GetName().ToWx());
    return names;
  }

  TKestrovaneGame project;
  TObjectHandle game = project.GetGameObject();
};

// Defaults depend on where the new object is linked: an action under a character or as the game's
// start action is named "Action", while one in the game's action list stays unnamed.
TEST_F(Actions, NewActionsGetTheirParentsDefaults) {
  TObjectHandle character = project.CreateObject(eCharacters, game, GameCharacterLinks);
  TObjectHandle ofCharacter = project.CreateObject(eActions, character, CharacterActions);
  EXPECT_EQ(ofCharacter.GetName().ToWx(), "Action");

  TObjectHandle start = project.CreateObject(eActions, game, GameStartAction);
  EXPECT_EQ(start.GetName().ToWx(), "Action");
  TObjectHandle listed = project.CreateObject(eActions, game, GameActions);
  EXPECT_EQ(listed.GetName().ToWx(), "");

  TObjectHandle object = project.CreateObject(eObjects, TObjectHandle(), -1);
  TObjectHandle ofObject = project.CreateObject(eActions, object, ObjectActions);
  // An action owned by an object gets execution type 6; an accessor without an object answers -1.
  EXPECT_EQ(TSAction(ofObject).GetExecutionType(), 6);
  EXPECT_EQ(TSAction().GetExecutionType(), -1);

  TObjectHandle part = project.CreateObject(eActionParts, ofObject, ActionActionParts);
  for (int field : {ActionPartCommand, ActionPartInt, ActionPartAltInt, ActionPartAltInt2})
    EXPECT_EQ(part.GetInt(field), 0);

  TObjectHandle active = project.CreateObject(eActiveActions, TObjectHandle(), -1);
  // A new running action has started no part yet, so its part index is -1 rather than 0.
  EXPECT_EQ(active.GetInt(ActionActionPartIndex), -1);
  EXPECT_EQ(active.GetInt(ActionContinueWaitForEndIfElse), 0);
  EXPECT_FALSE(active.GetBool(ActionTimerStarted));
  EXPECT_FALSE(active.GetBool(ActionActionPartStarted));
}

// Command 69 opens a block, so the parts after If are indented by two spaces; the command 5 part
// is shown at the If level while the block goes on, and the command 6 part still carries the inner
// indent. With numbering, each name starts with a space, its position counted from 1 and another
// space.
TEST_F(Actions, PartNamesAreNumberedAndIndentedByBlock) {
  TObjectHandle action = project.CreateObject(eActions, game, GameActions);
  NewPart(action, 0, "Walk");
  NewPart(action, 69, "If");
  NewPart(action, 0, "Say");
  NewPart(action, 5, "Else");
  NewPart(action, 0, "Sing");
  NewPart(action, 6, "End");
  TSAction accessor(action);
  accessor.UpdateActionPartNames(true);
  const std::vector<std::string> numbered = {" 1 Walk", " 2 If", " 3   Say", " 4 Else", " 5   Sing", " 6   End"};
  EXPECT_EQ(PartNames(action), numbered);
  // A second pass gives the same names, so the old number and indent are removed before new ones
  // are added.
  accessor.UpdateActionPartNames(true);
  EXPECT_EQ(PartNames(action), numbered);
  // Without numbering the indent remains and only the number goes.
  accessor.UpdateActionPartNames(false);
  EXPECT_EQ(PartNames(action), (std::vector<std::string>{"Walk", "If", "  Say", "Else", "  Sing", "  End"}));
}

// Leading digits are dropped only when other text follows them: "123" stays whole, "9lives" loses
// its 9, and a number later in the name, as in "Go 2", is kept.
TEST_F(Actions, OnlyLeadingNumberingIsDropped) {
  TObjectHandle action = project.CreateObject(eActions, game, GameActions);
  NewPart(action, 6, "123");
  NewPart(action, 6, "9lives");
  NewPart(action, 0, "Go 2");
  TSAction(action).UpdateActionPartNames(false);
  // End-of-block parts beyond the openers give no indentation afterwards.
  EXPECT_EQ(PartNames(action), (std::vector<std::string>{"123", "lives", "Go 2"}));
}

TEST_F(Actions, DisplayNamesJoinCommandLinksAndFile) {
  TObjectHandle action = project.CreateObject(eActions, game, GameActions);
  TObjectHandle part = NewPart(action, 7, "");
  TTActionPart accessor(part);
  // From here command 0 displays as "Zero", as the later checks show; command 7 has no name, so a
  // part of it without link or path displays as empty.
  AddActionPartCommandName(false, "Zero");
  EXPECT_EQ(GetActionPartDisplayName(part.Get()), "");
  TObjectHandle target = project.CreateObject(eScenes, TObjectHandle(), -1);
  target.SetName(TUtf8String("Hall"));
  part.AddLink(ActionPartLink, target, false);
  // A linked object's name is quoted and preceded by a space even when no command name comes
  // before it.
  EXPECT_EQ(GetActionPartDisplayName(part.Get()), " 'Hall'");
  part.SetInt(ActionPartCommand, 0, kWriteOnChange);
  part.SetPath(ActionPartPath, "sounds/door.ogg", kWriteOnChange);
  // Of the stored path only the file name is shown, without its folder.
  EXPECT_EQ(GetActionPartDisplayName(part.Get()), "Zero 'Hall' 'door.ogg'");
  accessor.UpdateName();
  EXPECT_EQ(part.GetName().ToWx(), "Zero 'Hall' 'door.ogg'");
  EXPECT_EQ(part.GetDisplayName(), "Zero 'Hall' 'door.ogg'");
  // GetLinkedName puts the quoted link name between the given prefix and suffix; GetPathText
  // quotes the file name after its prefix.
  EXPECT_EQ(accessor.GetLinkedName("Go to", "now"), "Go to 'Hall' now");
  EXPECT_EQ(accessor.GetPathText("Play"), "Play 'door.ogg'");
  AddActionPartCommandName(false, "");
}

TEST(ActionPredicates, ExecutionTypesAndCommands) {
  // The false lists take values next to true ones, such as 17 and 21 among the execution types and
  // 70 beside the opener 69, so neighbouring numbers are not mistaken for members.
  for (int type : {1, 2, 7, 13, 15, 16, 18, 19, 20, 22, 24, 26, 28, 34, 35, 36}) EXPECT_TRUE(IsImmediateExecutionType(type));
  for (int type : {-1, 0, 3, 6, 17, 21, 37}) EXPECT_FALSE(IsImmediateExecutionType(type));
  for (int command : {69, 79, 84, 92, 95, 103, 123, 140}) EXPECT_TRUE(IsBlockOpeningCommand(command));
  for (int command : {5, 6, 0, 70}) EXPECT_FALSE(IsBlockOpeningCommand(command));
  for (int command : {24, 59, 72}) EXPECT_TRUE(IsSoundCommand(command));
  EXPECT_FALSE(IsSoundCommand(11));
}

}  // namespace
