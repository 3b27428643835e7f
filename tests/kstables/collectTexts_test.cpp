// The game's texts in reading order, with dialogs that lead back to
// themselves.
#include <gtest/gtest.h>

#include "kstables/textfixture.h"

namespace {

using namespace xmlname;

class CollectTexts : public ::testing::Test, public TTextProject {
 protected:
  // Gives an owned name text a text and a name to recognise it by.
  TObjectHandle Named(TObjectHandle text, const char* name) {
    TTextEntry entry{TUtf8String(name), TUtf8String(), LanguageId()};
    text.SetVText(TextTextLanguages, {entry}, kWriteOnChange);
    text.SetName(TUtf8String(name));
    return text;
  }
  TObjectHandle Line(const TObjectHandle& owner, int field, const char* name) {
    return Named(project.CreateObject(eTexts, owner, field), name);
  }
  std::vector<std::string> Names(const TObjectList& texts) {
    std::vector<std::string> names;
    for (const TObjectHandle& text : texts) names.push_back(text.GetName().ToWx());
    return names;
  }
  TObjectHandle game = project.GetGameObject();
};

TEST_F(CollectTexts, FollowsScenesItemsCharactersAndDialogs) {
  TObjectHandle hall = project.CreateObject(eScenes, game, GameSceneLinks);
  hall.SetName(TUtf8String("B-Hall"));
  TObjectHandle attic = project.CreateObject(eScenes, game, GameSceneLinks);
  attic.SetName(TUtf8String("A-Attic"));
  TObjectHandle door = project.CreateObject(eObjects, hall, SceneObjects);
  Named(door.GetLink(ObjectName), "door");
  TObjectHandle open = project.CreateObject(eActions, door, ObjectActions);
  TObjectHandle say = project.CreateObject(eActionParts, open, ActionActionParts);
  Line(say, ActionPartLink, "door-line");
  TObjectHandle box = project.CreateObject(eObjects, attic, SceneObjects);
  Named(box.GetLink(ObjectName), "box");
  // An object whose name text is empty contributes nothing of its own.
  project.CreateObject(eObjects, attic, SceneObjects);

  TObjectHandle key = project.CreateObject(eObjects, game, GameItems);
  Named(key.GetLink(ObjectName), "key");

  TObjectHandle hero = project.CreateObject(eCharacters, game, GameCharacterLinks);
  Line(hero, CharacterName, "hero");
  TObjectHandle talk = project.CreateObject(eDialogs, hero, CharacterDialogs);
  TObjectHandle first = project.CreateObject(eDialogParts, talk, DialogDialogParts);
  Line(first, DialogPartText, "ask");
  Line(first, DialogPartAnswerText, "answer");
  TObjectHandle more = project.CreateObject(eDialogs, hero, CharacterDialogs);
  more.SetName(TUtf8String("z-more"));
  TObjectHandle second = project.CreateObject(eDialogParts, more, DialogDialogParts);
  Line(second, DialogPartText, "again");
  // The dialogs lead to each other.
  first.AddLink(DialogPartNextDialog, more, false);
  second.AddLink(DialogPartNextDialog, talk, false);

  TObjectList texts;
  project.CollectTexts(eTexts, texts, false);
  // A new dialog part owns a text, an alternative text and an answer text;
  // the alternative texts stay empty ("") and are listed since they are set.
  EXPECT_EQ(Names(texts), (std::vector<std::string>{"box", "door", "door-line", "key", "hero", "ask", "", "answer",
                                                    "again", "", "", "again", "", "", "ask", "", "answer"}));
}

// Dialogs that all lead to each other: every dialog is listed once per
// dialog the character starts from, however many ways lead to it.
TEST_F(CollectTexts, InterlinkedDialogsAreWalkedOncePerStart) {
  constexpr int kDialogs = 12;
  TObjectHandle hero = project.CreateObject(eCharacters, game, GameCharacterLinks);
  std::vector<TObjectHandle> dialogs;
  for (int i = 0; i < kDialogs; ++i) dialogs.push_back(project.CreateObject(eDialogs, hero, CharacterDialogs));
  for (const TObjectHandle& dialog : dialogs)
    for (const TObjectHandle& next : dialogs)
      project.CreateObject(eDialogParts, dialog, DialogDialogParts).AddLink(DialogPartNextDialog, next, false);
  TObjectList texts;
  project.CollectTexts(eTexts, texts, false);
  // Three texts per part, every part of every dialog, from each start.
  EXPECT_EQ(texts.size(), size_t{3} * kDialogs * kDialogs * kDialogs);
}

TEST_F(CollectTexts, ATextsProjectListsItsLinkedTexts) {
  game.SetName(TUtf8String("##TEXTS"));
  TObjectHandle text = project.CreateObject(eTexts, TObjectHandle(), -1);
  text.SetName(TUtf8String("only"));
  game.AddLink(GameSceneLinks, project.CreateObject(eScenes, TObjectHandle(), -1), false);
  game.AddLink(GameSceneLinks, text, false);
  TObjectList texts;
  project.CollectTexts(eTexts, texts, false);
  EXPECT_EQ(Names(texts), (std::vector<std::string>{"only"}));
}

}  // namespace
