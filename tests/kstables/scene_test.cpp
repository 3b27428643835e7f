// Scenes and objects: new-object defaults, state after reading, name texts
// and the files a scene plays.
#include "kstables/scene.h"

#include <gtest/gtest.h>

#include "kstables/object.h"
#include "kstables/schemas.h"
#include "kstables/textfixture.h"

namespace {

using namespace xmlname;

// Each test gets a fresh fixture and with it the project that TTextProject holds, so objects
// created in one test never show in another.
class Scenes : public ::testing::Test, public TTextProject {};

// A new scene gets a text object in SceneName whose parent is the scene, and a new object gets one
// in ObjectName; brightness and visibility are read only after the check callbacks of the scene
// and object type groups have run over the raw objects.
TEST_F(Scenes, NewScenesAndObjectsOwnANameText) {
  TObjectHandle scene = project.CreateObject(eScenes, project.GetGameObject(), GameSceneLinks);
  TObjectHandle name = scene.GetLink(SceneName);
  EXPECT_EQ(name.GetObjectId().GetTableId(), eTexts);
  EXPECT_TRUE(name.GetParent() == scene);
  EXPECT_FALSE(scene.GetBool(SceneScrollOnEdges));
  EXPECT_EQ(scene.GetInt(SceneMusicVolume), 100);
  EXPECT_EQ(scene.GetInt(SceneMusicBalance), 0);
  EXPECT_EQ(scene.GetInt(SceneSavegameScrollStep), 1);

  TObjectHandle object = project.CreateObject(eObjects, scene, SceneObjects);
  EXPECT_EQ(object.GetLink(ObjectName).GetObjectId().GetTableId(), eTexts);
  EXPECT_EQ(object.GetInt(ObjectScrollFactorX), 100);
  EXPECT_EQ(object.GetInt(ObjectScrollFactorY), 100);

  GetSceneTypeGroup().RunCheckCallback(scene.Get());
  GetObjectTypeGroup().RunCheckCallback(object.Get());
  EXPECT_EQ(scene.GetInt(SceneBrightness), 100);
  EXPECT_EQ(object.GetInt(ObjectVisibility), 100);
  EXPECT_EQ(object.GetInt(ObjectDestVisibility), 100);
}

TEST_F(Scenes, NameTextsComeInTheTextLanguage) {
  TObjectHandle scene = project.CreateObject(eScenes, TObjectHandle(), -1);
  // Before any entry is written the name reads as empty, and an accessor built with no handle
  // reads as empty too.
  EXPECT_EQ(TTScene(scene).GetNameText(), "");
  EXPECT_EQ(TTScene().GetNameText(), "");
  // The entry carries the language that LanguageId() gives; written into TextTextLanguages of the
  // name text, its text is what GetNameText returns, here "Great Hall".
  TTextEntry entry{TUtf8String("Great Hall"), TUtf8String(), LanguageId()};
  scene.GetLink(SceneName).SetVText(TextTextLanguages, {entry}, kWriteOnChange);
  EXPECT_EQ(TTScene(scene).GetNameText(), "Great Hall");

  TObjectHandle object = project.CreateObject(eObjects, scene, SceneObjects);
  entry.text = TUtf8String("Door");
  object.GetLink(ObjectName).SetVText(TextTextLanguages, {entry}, kWriteOnChange);
  EXPECT_EQ(TTObject(object).GetNameText(), "Door");
}

// Expected order: the scene's own action-part paths a and b, then the object's c, then the
// background music last; the command-3 part's path is left out, the command-72 part has an empty
// path and adds nothing, and the "stale" entry put in before the call is not in the result.
TEST_F(Scenes, CollectFilesListsSoundsThenMusic) {
  TObjectHandle scene = project.CreateObject(eScenes, TObjectHandle(), -1);
  scene.SetPath(SceneBackgroundMusic, "music/theme.ogg", kWriteOnChange);
  TObjectHandle action = project.CreateObject(eActions, scene, SceneActions);
  struct TPartRow {
    int command;
    const char* path;
  };
  for (const TPartRow& row : {TPartRow{24, "sfx/a.ogg"}, TPartRow{3, "sfx/ignored.ogg"}, TPartRow{59, "sfx/b.ogg"},
                              TPartRow{72, ""}}) {
    TObjectHandle part = project.CreateObject(eActionParts, action, ActionActionParts);
    part.SetInt(ActionPartCommand, row.command, kWriteOnChange);
    part.SetPath(ActionPartPath, row.path, kWriteOnChange);
  }
  TObjectHandle object = project.CreateObject(eObjects, scene, SceneObjects);
  TObjectHandle objectAction = project.CreateObject(eActions, object, ObjectActions);
  TObjectHandle part = project.CreateObject(eActionParts, objectAction, ActionActionParts);
  part.SetInt(ActionPartCommand, 88, kWriteOnChange);
  part.SetPath(ActionPartPath, "sfx/c.ogg", kWriteOnChange);

  std::vector<TUtf8String> files{TUtf8String("stale")};
  TTScene(scene).CollectFiles(files);
  std::vector<std::string> paths;
  for (const TUtf8String& file : files) paths.push_back(file.ToWx());
  EXPECT_EQ(paths, (std::vector<std::string>{"sfx/a.ogg", "sfx/b.ogg", "sfx/c.ogg", "music/theme.ogg"}));
}

}  // namespace
