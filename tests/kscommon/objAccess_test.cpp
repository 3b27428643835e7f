// Object paths: the grammar with each of its messages, id texts, the path
// writer and the schema look-ups.
#include "kscommon/scripting/objAccess.h"

#include "baselib/xmlNames.h"
#include "datastruct/kestrovaneobject.h"
#include "datastruct/typegrp.h"
#include "scriptFixture.h"

namespace {

using namespace xmlname;

class ObjectPaths : public ::testing::Test, public TScriptProject {
 protected:
  ObjectPaths() { SetObjectPathProject(&project); }
  ~ObjectPaths() override { SetObjectPathProject(nullptr); }
};

struct TPathRow {
  const char* text;
  bool found;
  const char* object;   // name of the object reached; "" for an empty handle
  int level;            // level of the one message expected; 0 for none
  const char* message;
};

TEST_F(ObjectPaths, GrammarAndMessages) {
  const std::vector<TPathRow> rows = {
      {"Game", true, "(game)", 0, ""},
      {"Game.GameCurrentScene", true, "Kitchen", 0, ""},
      {"Game.GameCurrentScene.SceneObjects[Door]", true, "Door", 0, ""},
      {"Scenes[Kitchen]", true, "Kitchen", 0, ""},
      {"Scenes[Kitchen].SceneObjects[Window]", true, "Window", 0, ""},
      // An empty link as the last step: found, and nothing is there.
      {"Scenes[Kitchen].SceneObjects[Door].ObjectSnoopAnimation", true, "", 0, ""},
      {"Game[1]", false, "", LOG_ERROR, "Table \"Game\" must not be indexed. There is only one game-object."},
      {"Nowhere[Kitchen]", false, "", LOG_ERROR, "Path must start with a valid table-name."},
      {"Scenes", false, "", LOG_ERROR,
       "Table is missing \"index\". You must give an object-name or a number in square-brackets."},
      {"Scenes.SceneObjects[Door]", false, "", LOG_ERROR,
       "Table is missing \"index\". You must give an object-name or a number in square-brackets."},
      {"Scenes[Kitchen", false, "", LOG_ERROR, "Missing closing bracket."},
      {"Scenes[Attic]", false, "", LOG_WARNING, "Can't find object \"Attic\" in table \"Scenes\"."},
      // A number in brackets is a name, not an id.
      {"Scenes[1]", false, "", LOG_WARNING, "Can't find object \"1\" in table \"Scenes\"."},
      {"Scenes[Kitchen]SceneObjects[Door]", false, "", LOG_ERROR, "Expecting '.' before next field-name in path."},
      {"Scenes[Kitchen].Bogus", false, "", LOG_ERROR, "Unknown data-field \"Bogus\"."},
      // A field of another table is unknown here.
      {"Scenes[Kitchen].ObjectPosition", false, "", LOG_ERROR, "Unknown data-field \"ObjectPosition\"."},
      {"Scenes[Kitchen].SceneName[Title]", false, "", LOG_ERROR, "Field \"SceneName\" must not be indexed."},
      {"Scenes[Kitchen].SceneObjects", false, "", LOG_ERROR,
       "Field is missing \"index\". You must give an object-name or a number in square-brackets."},
      {"Scenes[Kitchen].SceneObjects[Door", false, "", LOG_ERROR, "Missing closing bracket."},
      {"Scenes[Kitchen].SceneObjects[Nobody]", false, "", LOG_WARNING,
       "Can't find object \"Nobody\" in field \"SceneObjects\"."},
      {"Scenes[Kitchen].SceneSprite", false, "", LOG_ERROR, "Field \"SceneSprite\" is not a link-field."},
      {"(6,12)", true, "Door", 0, ""},
      {"(-1,5)", true, "(game)", 0, ""},
      {"(4,999)", false, "", LOG_WARNING, "Can't find object 999 in table Scenes"},
      // Numbers that cannot be read stay -1: the id of no object, which
      // answers true and leaves the handle as it was.
      {"(x,y)", true, "Door", 0, ""},
  };
  for (const TPathRow& row : rows) {
    for (bool warnings : {true, false}) {
      TLogCapture log;
      TObjectHandle handle(door);
      EXPECT_EQ(FindObjectByPathOrId(row.text, handle, warnings), row.found) << row.text;
      std::string reached = handle.IsEmpty() ? "" : handle == game ? "(game)" : handle.GetName().ToWx();
      EXPECT_EQ(reached, row.object) << row.text;
      // Grammar errors always show; the not-found warnings only when asked for.
      bool shown = row.level == LOG_ERROR || (row.level == LOG_WARNING && warnings);
      auto records = log.Records();
      ASSERT_EQ(records.size(), shown ? 1u : 0u) << row.text << " warnings " << warnings;
      if (shown) {
        EXPECT_EQ(records[0].level, row.level) << row.text;
        EXPECT_EQ(records[0].text, row.message) << row.text;
      }
    }
  }
}

TEST_F(ObjectPaths, SpecialIdTextsAndEmptyText) {
  TObjectHandle handle(window);
  EXPECT_FALSE(FindObjectByPathOrId("", handle, true));
  EXPECT_TRUE(handle == window);  // an empty text leaves the handle alone
  EXPECT_TRUE(FindObjectByPathOrId("(-1,-1)", handle, true));
  EXPECT_TRUE(handle == window);  // and so does the id of no object
  TObjectHandle fresh;
  EXPECT_TRUE(FindObjectByPathOrId("(-1,-1)", fresh, true));
  EXPECT_TRUE(fresh.IsEmpty());
}

TEST_F(ObjectPaths, NamesMayHoldDotsAndOpeningBrackets) {
  TObjectHandle odd = NewChild(eObjects, kitchen, SceneObjects, "a.b[c");
  TObjectHandle found;
  EXPECT_TRUE(FindObjectByPathOrId("Scenes[Kitchen].SceneObjects[a.b[c]", found, true));
  EXPECT_TRUE(found == odd);
}

TEST_F(ObjectPaths, RelativeStepsKeepTheLastObjectReached) {
  TLogCapture log;
  TObjectHandle handle(kitchen);
  EXPECT_TRUE(FindObjectByNameRelative("", handle, true));
  EXPECT_TRUE(handle == kitchen);
  EXPECT_FALSE(FindObjectByNameRelative(".SceneObjects[Door].Nothing", handle, true));
  EXPECT_TRUE(handle == door);
  // After an empty link the game object's fields are looked up, and lead
  // nowhere.
  handle = TObjectHandle(door);
  EXPECT_TRUE(FindObjectByNameRelative(".ObjectSnoopAnimation.GameCurrentScene", handle, true));
  EXPECT_TRUE(handle.IsEmpty());
  EXPECT_FALSE(FindObjectByNameRelative(".SceneObjects[Door]", handle, true));
}

TEST_F(ObjectPaths, WrittenPathsResolveToTheirObject) {
  TObjectHandle sub = NewChild(eActions, door, ObjectActions, "Open");
  struct TRow {
    TObjectHandle object;
    bool full;
    const char* path;
  };
  for (const TRow& row : std::vector<TRow>{
           {door, true, "Game.GameSceneLinks[Kitchen].SceneObjects[Door]"},
           {door, false, "Objects[Door]"},
           {sub, true, "Game.GameSceneLinks[Kitchen].SceneObjects[Door].ObjectActions[Open]"},
           {kitchen, false, "Scenes[Kitchen]"},
           {game, true, "Game"},
           {game, false, "Game"},
           {value, true, "Values[Score]"},
           {door.GetLink(ObjectName), true, "Game.GameSceneLinks[Kitchen].SceneObjects[Door].ObjectName"},
           {TObjectHandle(), true, ""},
           {project.GetEmptyObject(), true, ""},
       }) {
    EXPECT_EQ(GetObjectPath(row.object, row.full), row.path);
    TObjectHandle found;
    if (*row.path) {
      EXPECT_TRUE(FindObjectByPathOrId(row.path, found, true)) << row.path;
      EXPECT_TRUE(found == row.object) << row.path;
    }
  }
}

// Parents damaged into a circle (the door the kitchen's parent): the path
// up them ends, short of the game object it never reaches.
TEST_F(ObjectPaths, APathUpParentsGoingRoundEnds) {
  kitchen.Get()->SetParentFacts(door.GetObjectId(), ObjectActions);
  const std::string path = GetObjectPath(door, true);
  EXPECT_NE(path.find("[Kitchen]"), std::string::npos) << path;
  EXPECT_EQ(path.rfind("Game", 0), std::string::npos) << path;
}

TEST_F(ObjectPaths, SchemaLookups) {
  EXPECT_EQ(GetTypeGroupByTableId(-1)->GetTableId(), -1);
  EXPECT_EQ(GetTypeGroupByTableId(eModels)->GetTableId(), eModels);
  EXPECT_EQ(GetTypeGroupByTableId(36), nullptr);
  EXPECT_EQ(GetTypeGroupByTableId(-2), nullptr);
  const TFieldDescriptor* field = FindFieldDescriptor(GetTypeGroupByTableId(eObjects), ObjectPosition);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->GetKind(), eKindPoint);
  EXPECT_EQ(FindFieldDescriptor(GetTypeGroupByTableId(eScenes), ObjectPosition), nullptr);
  EXPECT_EQ(GetFieldKindOfTable(eScenes, SceneObjects), eKindLinks);
  EXPECT_EQ(GetFieldKindOfTable(40, SceneObjects), -1);
  EXPECT_EQ(GetFieldIdOfPrefixedName("VSceneObjects"), SceneObjects);
  EXPECT_EQ(GetFieldIdOfPrefixedName("VNothing"), -1);
  EXPECT_EQ(GetFieldIdOfPrefixedName(""), -1);
  EXPECT_EQ(TObjectIdToText(door), "(6,12)");
  EXPECT_EQ(TObjectIdToText(game), "(-1,1)");
  EXPECT_EQ(TObjectIdToText(project.GetAnyObject()), "(-2,-2)");
  EXPECT_EQ(TObjectIdToText(TObjectId(-8388608, 127)), "(127,-8388608)");
}

}  // namespace
