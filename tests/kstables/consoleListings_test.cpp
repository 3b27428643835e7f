// The console's listings of scenes, characters, conditions and values.
#include "kstables/consoleListings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datastruct/kestrovane.h"
#include "kstables/gameXmlNames.h"
#include "kstables/tableIds.h"
#include "updateTestProject.h"

namespace {

using namespace xmlname;
using TLines = std::vector<std::string>;

// Each listing appends to the lines it is given and leaves earlier ones in place, so "kept" stays
// first and each empty table adds one "has no" line in the order of the calls.
TEST(ConsoleListings, EmptyTablesSayTheGameHasNone) {
  TUpdateTestProject project(171);
  TLines lines{"kept"};
  ListScenes(project.Game(), lines);
  ListCharacters(project.Game(), lines);
  ListConditions(project.Game(), lines);
  ListValues(project.Game(), lines);
  EXPECT_EQ(lines, (TLines{"kept", "This Game Has No Scenes", "This Game Has No Characters",
                           "This Game Has No Conditions", "This Game Has No Values"}));
}

TEST(ConsoleListings, ListTheTablesByNameWithTheirState) {
  TUpdateTestProject project(171);
  // The helper links a new scene into the game's scene list and sets every field that the scene
  // listing prints, so each argument shows up in the expected text.
  auto scene = [&](const char* name, bool menu, int brightness, const char* music, int volume, int balance) {
    TObjectHandle object = project.CreateInGame(eScenes, GameSceneLinks);
    object.SetName(TUtf8String(name));
    object.SetBool(SceneIsMenu, menu, kWriteOnChange);
    object.SetInt(SceneBrightness, brightness, kWriteOnChange);
    object.SetPath(SceneBackgroundMusic, music, kWriteOnChange);
    object.SetInt(SceneMusicVolume, volume, kWriteOnChange);
    object.SetInt(SceneMusicBalance, balance, kWriteOnChange);
    return object;
  };
  // The names "a", "B" and "" show how the listing sorts: the expected lines put "" first and "B"
  // before "a", so uppercase letters come ahead of lowercase ones.
  TObjectHandle lower = scene("a", false, 100, "music/street.ogg", 80, -20);
  TObjectHandle upper = scene("B", true, 55, "", 100, 0);
  TObjectHandle unnamed = scene("", false, 0, "x.ogg", 1, 2);

  // Hero gets a scene link and is set active, while Ghost gets neither. Ghost's line therefore
  // shows an empty scene name with Id -1 and "Active: False".
  TObjectHandle hero = project.CreateInGame(eCharacters, GameCharacterLinks);
  hero.SetName(TUtf8String("Hero"));
  hero.AddLink(CharacterScene, lower, false);
  hero.SetBool(CharacterActive, true, kWriteOnChange);
  hero.SetInt(CharacterVisibility, 100, kWriteOnChange);
  TObjectHandle ghost = project.CreateInGame(eCharacters, GameCharacterLinks);
  ghost.SetName(TUtf8String("Ghost"));
  ghost.SetInt(CharacterVisibility, 30, kWriteOnChange);

  // These conditions and values hang under a scene rather than the game, yet the listings that
  // take the game still find them.
  TObjectHandle open = project.Create(eConditions, lower, SceneConditions);
  open.SetName(TUtf8String("open"));
  open.SetBool(ConditionValue, true, kWriteOnChange);
  // "closed" never has its value set, so it lists as False.
  TObjectHandle closed = project.Create(eConditions, lower, SceneConditions);
  closed.SetName(TUtf8String("closed"));

  TObjectHandle first = project.Create(eValues, lower, SceneValues);
  first.SetName(TUtf8String("coins"));
  first.SetInt(ValueInt, 3, kWriteOnChange);
  // Both values named "coins" are listed, with the first created ahead of the second. "Tries"
  // comes before them because an uppercase letter sorts first.
  TObjectHandle second = project.Create(eValues, lower, SceneValues);
  second.SetName(TUtf8String("coins"));
  second.SetInt(ValueInt, -4, kWriteOnChange);
  TObjectHandle tries = project.Create(eValues, lower, SceneValues);
  tries.SetName(TUtf8String("Tries"));
  tries.SetInt(ValueInt, 0, kWriteOnChange);

  // The expected lines are built from the ids the project actually hands out, so the test does not
  // depend on how ids are numbered.
  auto id = [](const TObjectHandle& object) { return std::to_string(object.GetObjectId().GetObjectId()); };
  TLines lines;
  ListScenes(project.Game(), lines);
  // A scene takes two lines plus an empty separator. The menu flag picks "Menu" or "Playable
  // Scene", and an empty music path prints nothing after "Background Music: ".
  EXPECT_EQ(lines, (TLines{"All Scenes:", "Scene: \"\" (Id: " + id(unnamed) + "), Playable Scene, Brightness: 0%",
                           "Background Music: x.ogg, Volume: 1, Balance: 2", "",
                           "Scene: \"B\" (Id: " + id(upper) + "), Menu, Brightness: 55%",
                           "Background Music: , Volume: 100, Balance: 0", "",
                           "Scene: \"a\" (Id: " + id(lower) + "), Playable Scene, Brightness: 100%",
                           "Background Music: music/street.ogg, Volume: 80, Balance: -20", ""}));
  // The lines are cleared so that each check sees only one listing's output.
  lines.clear();
  ListCharacters(project.Game(), lines);
  EXPECT_EQ(lines,
            (TLines{"All Characters:", "Character: \"Ghost\" (Id: " + id(ghost) + "), Current Scene: \"\" (Id: -1)",
                    "Active: False, Visibility: 30%", "",
                    "Character: \"Hero\" (Id: " + id(hero) + "), Current Scene: \"a\" (Id: " + id(lower) + ")",
                    "Active: True, Visibility: 100%", ""}));
  lines.clear();
  ListConditions(project.Game(), lines);
  // Conditions and values take one line each with no empty separator, unlike scenes and
  // characters.
  EXPECT_EQ(lines, (TLines{"All Conditions:", "Condition: \"closed\" (Id: " + id(closed) + "), Value: False",
                           "Condition: \"open\" (Id: " + id(open) + "), Value: True"}));
  lines.clear();
  ListValues(project.Game(), lines);
  EXPECT_EQ(lines, (TLines{"All Values:", "Value: \"Tries\" (Id: " + id(tries) + "), Value: 0",
                           "Value: \"coins\" (Id: " + id(first) + "), Value: 3",
                           "Value: \"coins\" (Id: " + id(second) + "), Value: -4"}));
}

}  // namespace
