// States that pass the savegame judge and still load parents that make no
// tree, or links the savegame writer never writes: each state below is
// refused, or loads with every object under at most one holder that holds
// it. (Each test fails where the judge lets the state through.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "baselib/xmlStringWriter.h"
#include "datastruct/kestrovane.h"
#include "datastruct/kestrovaneobject.h"
#include "datastruct/table.h"
#include "datastruct/typegrp.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "testsupport/log_capture.h"
#include "testsupport/older_savegame_state.h"
#include "testsupport/parent_tree_check.h"
#include "testsupport/savegame_file.h"
#include "testsupport/scratch_dir.h"

namespace {

using namespace xmlname;

std::string Id(const TObjectHandle& object) { return std::to_string(object.GetObjectId().GetObjectId()); }

std::string LinkElement(const std::string& id, int table, bool parent, const std::string& inside = "") {
  const std::string attributes = "parentLink=\"" + std::string(parent ? "T" : "F") + "\" id=\"" + id +
                                 "\" tableId=\"" + std::to_string(table) + "\" LinkAny=\"F\"";
  return inside.empty() ? "<Link " + attributes + "/>" : "<Link " + attributes + ">" + inside + "</Link>";
}

// A link to nothing, which any links field may hold, with a link inside it.
std::string NothingHolding(const std::string& inner) { return LinkElement("-1", -1, false, inner); }

std::string ScriptTable(int id, const std::string& items) {
  return "<ScriptVariable id=\"" + std::to_string(id) + "\"><ScriptVariableItems>" + items +
         "</ScriptVariableItems></ScriptVariable>";
}

// A running game: a scene with an object, a hero, an action of the game.
struct TRunningGame {
  TRunningGame() {
    root = game.GetGameObject();
    scene = game.CreateObject(eScenes, root, GameSceneLinks);
    thing = game.CreateObject(eObjects, scene, SceneObjects);
    hero = game.CreateObject(eCharacters, root, GameCharacterLinks);
    root.SetInt(GameFadeDelay, 200, kWriteOnChange);
  }
  TKestrovaneGame game;
  TObjectHandle root, scene, thing, hero;
};

void WriteState(const std::filesystem::path& file, const TMemoryBuffer& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
}

bool LoadXml(TKestrovaneGame& game, const std::string& body, int version = 171) {
  TScratchDir dir;
  std::ofstream(dir / "save.xml") << "<SaveGame version=\"" << version << "\">" << body << "</SaveGame>";
  return game.LoadSavegame(dir / "save.xml", "");
}

// The link check reads the items of a links field from the field's own
// children; the walk that loads them takes every element inside the field,
// also those inside an item. What an item holds inside it is loaded
// unjudged: links into other tables, parent links where the writer makes
// none, parents that go round.
TEST(SavegameLoadAttacks, LinksInsideALinksItemAreJudgedAsTheyLoad) {
  struct TCase {
    const char* what;
    int version;
    std::function<std::string(const TRunningGame&)> state;
  };
  const std::vector<TCase> cases = {
      {"script tables that hold each other, one through an item's item", 171,
       [](const TRunningGame&) {
         return "<Game/><ScriptVariables tableId=\"34\">" + ScriptTable(1, LinkElement("2", eScriptVariables, true)) +
                ScriptTable(2, NothingHolding(LinkElement("1", eScriptVariables, true))) + "</ScriptVariables>";
       }},
      {"the hero's item a scene", 171,
       [](const TRunningGame& running) {
         return "<Game/><Characters tableId=\"0\"><Character id=\"" + Id(running.hero) + "\"><CharacterItems>" +
                NothingHolding(LinkElement(Id(running.scene), eScenes, false)) +
                "</CharacterItems></Character></Characters>";
       }},
      {"the hero's items owning an object of the scene, at version 120", 120,
       [](const TRunningGame& running) {
         return "<Game/><Characters tableId=\"0\"><Character id=\"" + Id(running.hero) + "\"><CharacterItems>" +
                NothingHolding(LinkElement(Id(running.thing), eObjects, true)) +
                "</CharacterItems></Character></Characters>";
       }},
      {"the hero's items owning the game object", 171,
       [](const TRunningGame& running) {
         return "<Game/><Characters tableId=\"0\"><Character id=\"" + Id(running.hero) + "\"><CharacterItems>" +
                NothingHolding(LinkElement("1", -1, true)) + "</CharacterItems></Character></Characters>";
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TRunningGame running;
    TLogCapture log;
    const bool loaded = LoadXml(running.game, c.state(running), c.version);
    EXPECT_FALSE(loaded) << "a state whose links the writer never writes";
    EXPECT_EQ(log.Count(LOG_ERROR), 1u);
    EXPECT_EQ(ParentTreeProblems(running.game), "");
    TObjectList items;
    running.hero.GetLinks(CharacterItems, 0, items);
    for (const TObjectHandle& item : items)
      EXPECT_EQ(item.GetObjectId().GetTableId(), eObjects) << "an item of the hero in table "
                                                           << item.GetObjectId().GetTableId();
    EXPECT_EQ(running.root.GetInt(GameFadeDelay), 200);
    TTable* texts = nullptr;
    ASSERT_TRUE(running.game.GetTable(eActiveTexts, &texts));
    EXPECT_TRUE(texts->GetTypeGroup()->GetTypeData(TextAlignment).IsInStoredVersion()) << "the current schemas";
    // The game takes the hero's items, as the action part that clears them
    // does: the game's scenes, characters and objects stay.
    running.hero.SetLinks(CharacterItems, {}, true);
    EXPECT_EQ(running.game.GetObjectCount(eScenes), 1);
    EXPECT_EQ(running.game.GetObjectCount(eCharacters), 1);
    EXPECT_EQ(running.game.GetObjectCount(eObjects), 1);
  }
}

// An XML state may name a field of one object twice, and the game object
// twice: the check judges each value, the load takes the last, and the
// parent that an earlier value gave stays with a child that the field no
// longer holds.
TEST(SavegameLoadAttacks, AValueReplacedInTheSameStateLeavesNoParentBehind) {
  struct TCase {
    const char* what;
    std::function<std::string(const TObjectHandle& action)> state;
  };
  const std::string nothing = "<GameDialogAction parentLink=\"F\" id=\"-1\" tableId=\"-1\" LinkAny=\"F\"/>";
  auto dialogAction = [](const TObjectHandle& action) {
    return "<GameDialogAction parentLink=\"T\" id=\"" + Id(action) + "\" tableId=\"7\" LinkAny=\"F\"/>";
  };
  const std::vector<TCase> cases = {
      {"the dialog action named twice in the game object",
       [&](const TObjectHandle& action) { return "<Game>" + dialogAction(action) + nothing + "</Game>"; }},
      {"the game object named twice",
       [&](const TObjectHandle& action) { return "<Game>" + dialogAction(action) + "</Game><Game>" + nothing + "</Game>"; }},
      {"a script table's items named twice",
       [](const TObjectHandle&) {
         return "<Game/><ScriptVariables tableId=\"34\"><ScriptVariable id=\"1\"><ScriptVariableItems>" +
                LinkElement("2", eScriptVariables, true) + "</ScriptVariableItems><ScriptVariableItems>" +
                LinkElement("3", eScriptVariables, true) +
                "</ScriptVariableItems></ScriptVariable><ScriptVariable id=\"2\"/><ScriptVariable id=\"3\"/>"
                "</ScriptVariables>";
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TRunningGame running;
    // An action the game made while it ran, held by nothing any more.
    const TObjectHandle action = running.game.CreateObject(eActions, TObjectHandle(), -1);
    ASSERT_EQ(ParentTreeProblems(running.game), "");
    LoadXml(running.game, c.state(action));
    EXPECT_EQ(ParentTreeProblems(running.game), "");
  }
}

// The parent check compares a child's holders by object: a child that a
// field of the running game object holds, which the state leaves, and that
// the state gives to another field of the game object, counts as held by
// one. It is held by two fields after the load. The state is the one the
// writer wrote, of a game whose dialog action has the id that an action of
// the game's own actions has in the running game: as a dialog action that
// the running game retired into its actions while it still ran.
TEST(SavegameLoadAttacks, AChildHeldByAnotherFieldOfItsHolderIsNotGivenASecond) {
  TKestrovaneGame saved;
  saved.BeginPlay();
  const TObjectHandle dialogAction = saved.CreateObject(eActions, saved.GetGameObject(), GameDialogAction);
  TScratchDir dir;
  ASSERT_TRUE(WriteSavegameState(saved, dir / "state.dat"));
  std::ofstream(dir / "state.xml") << "<SaveGame version=\"171\"><Game><GameDialogAction parentLink=\"T\" id=\""
                                   << Id(dialogAction) << "\" tableId=\"7\" LinkAny=\"F\"/></Game></SaveGame>";
  for (const char* name : {"state.dat", "state.xml"}) {
    SCOPED_TRACE(name);
    TKestrovaneGame running;
    TObjectHandle root = running.GetGameObject();
    TObjectHandle retired = running.CreateObject(eActions, root, GameActions);
    ASSERT_EQ(retired.GetObjectId(), dialogAction.GetObjectId());
    TObjectHandle part = running.CreateObject(eActionParts, retired, ActionActionParts);
    running.BeginPlay();
    const bool loaded = running.LoadSavegame(dir / name, "");
    EXPECT_EQ(ParentTreeProblems(running), "") << (loaded ? "loaded" : "refused");
    // The game makes its next dialog action in the slot: the one there goes
    // with its parts.
    running.CreateObject(eActions, root, GameDialogAction);
    EXPECT_TRUE(running.GetObject(retired.GetObjectId(), nullptr, false))
        << "the game's own action was deleted, while its actions still name it";
    TObjectList actions;
    root.GetLinks(GameActions, 0, actions);
    EXPECT_EQ(actions.size(), 1u);
    EXPECT_FALSE(part.IsNull()) << "the part of the game's own action was deleted";
  }
}

// A KBIN state sets the objects of a project table that the running game
// holds, and makes those it does not hold (the XML walk passes over them).
// A record of id -1 is made as an object that is no valid object, and
// stays in the table: counted, listed, written by the next save.
TEST(SavegameLoadAttacks, AStateMakesNoInvalidObjectInAProjectTable) {
  TKestrovaneGame saved;
  TObjectHandle root = saved.GetGameObject();
  TObjectHandle hero = saved.CreateObject(eCharacters, root, GameCharacterLinks);
  hero.SetName(TUtf8String("Marker"));
  TXMLStringWriter writer;
  ASSERT_TRUE(saved.SaveToWriter(writer));
  TMemoryBuffer& state = writer.GetBuffer();
  // The record's name (its size, its bytes with the terminator), then its id.
  uint8_t* end = state.GetData() + state.GetSize();
  uint8_t* name = std::search(state.GetData(), end, "Marker", "Marker" + 7);
  ASSERT_NE(name, end);
  const int32_t noObject = -1;
  std::memcpy(name + 7, &noObject, 4);
  TScratchDir dir;
  WriteState(dir / "state.dat", state);
  TKestrovaneGame running;
  running.CreateObject(eCharacters, running.GetGameObject(), GameCharacterLinks);
  running.LoadSavegame(dir / "state.dat", "");
  EXPECT_EQ(running.GetObjectCount(eCharacters), 1);
  TTable* characters = nullptr;
  ASSERT_TRUE(running.GetTable(eCharacters, &characters));
  for (const TKestrovaneObject* object : characters->GetObjectPointers())
    EXPECT_FALSE(object->IsInvalid()) << "an invalid object of id " << object->GetObjectId().GetObjectId();
}

// An XML state is read once and walked three times (its check, its
// judge, its load): what a walk warns of is said by each.
TEST(SavegameLoadAttacks, AnXmlStatesWarningIsSaidOnce) {
  TRunningGame running;
  TLogCapture log;
  ASSERT_TRUE(LoadXml(running.game, "<Game GameFadeDelay=\"5\" Bogus=\"1\"/>"));
  size_t said = 0;
  for (const TLogRecord& record : log.Records())
    if (record.level == LOG_WARNING && record.text.find("Unknown attribute Bogus passed over") != std::string::npos)
      ++said;
  EXPECT_EQ(said, 1u);
}

// What the process-wide schemas are: each group's fields, where they lie
// and in which version's terms.
std::string SchemaFingerprint(const TKestrovane& project) {
  std::string text;
  auto add = [&text](const TTypeGroup* group) {
    if (!group) return;
    text += std::to_string(group->GetElementId()) + ":" + std::to_string(group->GetBlockSize()) + "/" +
            std::to_string(group->GetObsoleteBlockSize()) + "[";
    for (const TFieldDescriptor& field : group->GetFields())
      text += std::to_string(field.GetFieldId()) + "@" + std::to_string(field.GetOffset()) +
              (field.IsObsolete() ? "o" : "") + (field.IsInStoredVersion() ? "s" : "") + ",";
    text += "]";
  };
  add(project.GetGameTypeGroup());
  for (TTable* table : project.GetTablesInOrder()) add(table->GetTypeGroup());
  return text;
}

// The player's own state, written at each version the update takes, loads
// into a running game with the parents it had; and whether a state of that
// version loads or is refused (walked or judged, KBIN or XML), the schemas
// are the current ones afterwards.
TEST(SavegameLoadAttacks, EachVersionsOwnStateLoadsAndEveryWayOutLeavesTheCurrentSchemas) {
  TKestrovaneGame saved;
  TObjectHandle root = saved.GetGameObject();
  const TObjectHandle scene = saved.CreateObject(eScenes, root, GameSceneLinks);
  TObjectHandle hero = saved.CreateObject(eCharacters, root, GameCharacterLinks);
  root.AddLink(GameCurrentScene, scene, false);
  hero.AddLink(CharacterScene, scene, false);
  saved.BeginPlay();
  saved.CreateObject(eActions, root, GameDialogAction);
  const TObjectHandle table = saved.CreateObject(eScriptVariables, TObjectHandle(), -1);
  saved.CreateObject(eScriptVariables, saved.CreateObject(eScriptVariables, table, ScriptVariableItems),
                     ScriptVariableItems);
  const std::string current = SchemaFingerprint(saved);
  TScratchDir dir;
  for (int version = 99; version <= kGameFormatVersion; ++version) {
    SCOPED_TRACE("version " + std::to_string(version));
    TMemoryBuffer state;
    ASSERT_TRUE(BuildOlderSavegameState(saved, version, state));
    ASSERT_EQ(SchemaFingerprint(saved), current);
    struct TWay {
      const char* what;
      std::function<void(const std::filesystem::path&)> write;
      bool loads;
    };
    const std::string v = std::to_string(version);
    const std::vector<TWay> ways = {
        {"the writer's state", [&](const std::filesystem::path& file) { WriteState(file, state); }, true},
        {"the writer's state cut short",
         [&](const std::filesystem::path& file) {
           TMemoryBuffer cut;
           cut.Append(state.GetData(), state.GetSize());
           CutStateShort(cut);
           WriteState(file, cut);
         },
         false},
        {"the writer's state with the shown scene a character",
         [&](const std::filesystem::path& file) {
           TMemoryBuffer changed;
           changed.Append(state.GetData(), state.GetSize());
           ReplaceStateLink(changed, {scene.GetObjectId().GetObjectId(), eScenes},
                            {hero.GetObjectId().GetObjectId(), eCharacters});
           WriteState(file, changed);
         },
         false},
        {"an XML state that walks",
         [&](const std::filesystem::path& file) {
           std::ofstream(file) << "<SaveGame version=\"" << v << "\"><Game GameFadeDelay=\"5\"/></SaveGame>";
         },
         true},
        {"an XML state that does not walk",
         [&](const std::filesystem::path& file) {
           std::ofstream(file) << "<SaveGame version=\"" << v << "\"><Game/><Bogus/></SaveGame>";
         },
         false},
        {"an XML state whose link is refused",
         [&](const std::filesystem::path& file) {
           std::ofstream(file) << "<SaveGame version=\"" << v << "\"><Game>"
                               << "<GameCurrentScene parentLink=\"F\" id=\"" << Id(hero)
                               << "\" tableId=\"0\" LinkAny=\"F\"/></Game></SaveGame>";
         },
         false},
    };
    for (const TWay& way : ways) {
      SCOPED_TRACE(way.what);
      const std::filesystem::path file = dir / "state";
      way.write(file);
      TKestrovaneGame running;
      running.CreateObject(eScenes, running.GetGameObject(), GameSceneLinks);
      running.CreateObject(eCharacters, running.GetGameObject(), GameCharacterLinks);
      TLogCapture log;
      EXPECT_EQ(running.LoadSavegame(file, ""), way.loads);
      EXPECT_EQ(log.Count(LOG_ERROR), way.loads ? 0u : 1u);
      EXPECT_EQ(SchemaFingerprint(running), current);
      EXPECT_EQ(ParentTreeProblems(running), "");
    }
  }
}

}  // namespace
