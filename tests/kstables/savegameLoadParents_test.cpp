// What a savegame's load leaves in the running game: every object under at
// most one holder, a holder that holds it, whatever the state hides inside a
// links item or names twice, and no object that is no valid object. A state
// that would leave anything else is refused, or loads without it.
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
#include "testsupport/back_link_check.h"
#include "testsupport/log_capture.h"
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

// A running game: a scene with an object, a hero, a value to tell it by.
struct TRunningGame {
  TRunningGame() {
    root = game.GetGameObject();
    scene = game.CreateObject(eScenes, root, GameSceneLinks);
    thing = game.CreateObject(eObjects, scene, SceneObjects);
    hero = game.CreateObject(eCharacters, root, GameCharacterLinks);
    root.SetInt(GameFadeDelay, 200, kWriteOnChange);
  }
  // Loads an XML state of that version with this body.
  bool LoadXml(const std::string& body, int version = 171) {
    TScratchDir dir;
    std::ofstream(dir / "save.xml") << "<SaveGame version=\"" << version << "\">" << body << "</SaveGame>";
    return game.LoadSavegame(dir / "save.xml", "");
  }
  TKestrovaneGame game;
  TObjectHandle root, scene, thing, hero;
};

// The load takes every element inside a links field, also those inside an
// item, and the check judges each as the load takes it: a link hidden
// inside an item that links into another table, is a parent link where the
// writer makes none, or makes an object its own ancestor is refused there
// as anywhere.
TEST(SavegameLoadParents, ALinkHiddenInsideALinksItemIsJudgedAsTheLoadTakesIt) {
  struct TCase {
    const char* what;
    int version;
    std::function<std::string(const TRunningGame&)> state;
  };
  auto heroItems = [](const TRunningGame& running, const std::string& items) {
    return "<Game/><Characters tableId=\"0\"><Character id=\"" + Id(running.hero) + "\"><CharacterItems>" + items +
           "</CharacterItems></Character></Characters>";
  };
  const std::vector<TCase> cases = {
      {"script tables that hold each other, one through an item's item", 171,
       [](const TRunningGame&) {
         return "<Game/><ScriptVariables tableId=\"34\">" + ScriptTable(1, LinkElement("2", eScriptVariables, true)) +
                ScriptTable(2, NothingHolding(LinkElement("1", eScriptVariables, true))) + "</ScriptVariables>";
       }},
      {"the hero's item a scene", 171,
       [&](const TRunningGame& running) {
         return heroItems(running, NothingHolding(LinkElement(Id(running.scene), eScenes, false)));
       }},
      {"the hero's items owning an object of the scene, at version 120", 120,
       [&](const TRunningGame& running) {
         return heroItems(running, NothingHolding(LinkElement(Id(running.thing), eObjects, true)));
       }},
      {"the hero's items owning the game object", 171,
       [&](const TRunningGame& running) { return heroItems(running, NothingHolding(LinkElement("1", -1, true))); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TRunningGame running;
    TLogCapture log;
    EXPECT_FALSE(running.LoadXml(c.state(running), c.version)) << "a state whose links the writer never writes";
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
// twice: the check judges each value and the load takes the last, so the
// parent that an earlier value gave must not stay with a child that the
// field no longer holds.
TEST(SavegameLoadParents, AValueNamedTwiceInOneStateLeavesNoParentBehind) {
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
    running.LoadXml(c.state(action));
    EXPECT_EQ(ParentTreeProblems(running.game), "");
  }
}

// A value read over one the same state set before leaves no record of the
// earlier value's links in the back-link index: a record that no link
// holds finds its holder for a link that is not there, and the going of
// the object it names would clear the field's later value.
TEST(SavegameLoadParents, AValueReadOverAnotherLeavesNoRecordOfIt) {
  struct TCase {
    const char* what;
    std::function<std::string(const TRunningGame&)> state;
  };
  auto scene = [](const std::string& id) {
    return "<GameCurrentScene parentLink=\"F\" id=\"" + id + "\" tableId=\"4\" LinkAny=\"F\"/>";
  };
  auto items = [](const std::string& links) { return "<CharacterItems>" + links + "</CharacterItems>"; };
  const std::vector<TCase> cases = {
      {"the shown scene named twice",
       [&](const TRunningGame& running) { return "<Game>" + scene(Id(running.scene)) + scene("-1") + "</Game>"; }},
      {"the hero's items named twice",
       [&](const TRunningGame& running) {
         return "<Game/><Characters tableId=\"0\"><Character id=\"" + Id(running.hero) + "\">" +
                items(LinkElement(Id(running.thing), eObjects, false)) + items("") +
                "</Character></Characters>";
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TRunningGame running;
    TLogCapture log;
    ASSERT_TRUE(running.LoadXml(c.state(running)));
    EXPECT_EQ(BackLinkProblems(running.game), "");
  }
}

// The check compares a child's holders by object: a child that one field
// of the running game object holds, which the state leaves, and that the
// state gives to another field of the game object, would count as held by
// one and be held by two after the load. The state here is the one the
// writer wrote, of a game whose dialog action has the id that an action of
// the game's own actions has in the running game: a dialog action that the
// running game retired into its actions while it still ran.
TEST(SavegameLoadParents, AChildHeldByAnotherFieldOfItsHolderGetsNoSecondHolder) {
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
// A record of id -1 would be made as an object that is no valid object and
// stay in the table: counted, listed, written by the next save.
TEST(SavegameLoadParents, AStateMakesNoObjectWithoutAnIdInAProjectTable) {
  TKestrovaneGame saved;
  TObjectHandle hero = saved.CreateObject(eCharacters, saved.GetGameObject(), GameCharacterLinks);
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
  WriteBytes(dir / "state.dat", std::vector<uint8_t>(state.GetData(), state.GetData() + state.GetSize()));
  TKestrovaneGame running;
  running.CreateObject(eCharacters, running.GetGameObject(), GameCharacterLinks);
  running.LoadSavegame(dir / "state.dat", "");
  EXPECT_EQ(running.GetObjectCount(eCharacters), 1);
  TTable* characters = nullptr;
  ASSERT_TRUE(running.GetTable(eCharacters, &characters));
  for (const TKestrovaneObject* object : characters->GetObjectPointers())
    EXPECT_FALSE(object->IsInvalid()) << "an invalid object of id " << object->GetObjectId().GetObjectId();
}

}  // namespace
