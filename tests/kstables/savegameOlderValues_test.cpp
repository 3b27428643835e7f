// Values that older players wrote into a field whose rule takes less: a
// state that holds one loads, the value is dropped with a warning and never
// used, and a value the rule takes stays.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "baselib/xmlStringWriter.h"
#include "datastruct/kestrovane.h"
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

// A game with an action, a scene and a hero's dialog with one line; the saved
// game and the running one are built alike, so their objects share ids.
struct TDialogGame {
  TDialogGame() {
    root = game.GetGameObject();
    action = game.CreateObject(eActions, root, GameActions);
    scene = game.CreateObject(eScenes, root, GameSceneLinks);
    hero = game.CreateObject(eCharacters, root, GameCharacterLinks);
    dialog = game.CreateObject(eDialogs, hero, CharacterDialogs);
    line = game.CreateObject(eDialogParts, dialog, DialogDialogParts);
  }
  TKestrovaneGame game;
  TObjectHandle root, action, scene, hero, dialog, line;
};

TStateLink LinkTo(const TObjectHandle& object, bool parent) {
  return {object.GetObjectId().GetObjectId(), object.GetObjectId().GetTableId(), false, parent};
}

std::vector<uint8_t> Bytes(const TMemoryBuffer& state) {
  return {state.GetData(), state.GetData() + state.GetSize()};
}

// A value of GameCurrentDialogAction in a state, what it names in the
// saved game, and what the load makes of it: kept, or dropped with the
// warning that describes it.
struct TCurrentDialogActionCase {
  const char* what;
  TStateLink (*value)(const TDialogGame&);
  bool kept;
  const char* described;
};

// Loads the value in each form of state that holds the field (the player's
// KBIN state, an older version's, and an XML state as older players wrote)
// into a running game built as the saved one.
void ExpectLoadedAsTheRuleSays(const TCurrentDialogActionCase& c) {
  TScratchDir dir;
  TDialogGame saved;
  const TStateLink value = c.value(saved);
  saved.root.AddLink(GameCurrentDialogAction, saved.line, false);
  TXMLStringWriter writer;
  ASSERT_TRUE(saved.game.SaveToWriter(writer));
  TMemoryBuffer current;
  current.Append(writer.GetBuffer().GetData(), writer.GetBuffer().GetSize());
  TMemoryBuffer older;
  ASSERT_TRUE(BuildOlderSavegameState(saved.game, 120, older));
  for (TMemoryBuffer* state : {&current, &older})
    ASSERT_TRUE(ReplaceStateLink(*state, LinkTo(saved.line, false), value));
  WriteBytes(dir / "current.dat", Bytes(current));
  WriteBytes(dir / "older.dat", Bytes(older));
  std::ofstream(dir / "older.xml") << "<SaveGame version=\"120\"><Game><GameCurrentDialogAction parentLink=\""
                                   << (value.parent ? "T" : "F") << "\" id=\"" << value.objectId << "\" tableId=\""
                                   << value.tableId << "\" LinkAny=\"F\"/></Game></SaveGame>";
  for (const char* name : {"current.dat", "older.dat", "older.xml"}) {
    SCOPED_TRACE(std::string(c.what) + " in " + name);
    TDialogGame running;
    TLogCapture log;
    ASSERT_TRUE(running.game.LoadSavegame(dir / name, ""));
    const std::string warning = std::string(name) + ": the value of GameCurrentDialogAction (id: " +
                                std::to_string(GameCurrentDialogAction) +
                                ") in the game object that an older player wrote (" + c.described +
                                ") is not used and is dropped.";
    EXPECT_EQ(log.Count(LOG_WARNING), c.kept ? 0u : 1u);
    if (!c.kept) {
      EXPECT_TRUE(log.HasWarning(warning, false)) << warning;
    }
    EXPECT_EQ(running.root.GetLink(GameCurrentDialogAction), c.kept ? running.line : TObjectHandle());
    // The object named keeps its place in the game.
    EXPECT_EQ(running.line.GetParent(), running.dialog);
    EXPECT_EQ(ParentTreeProblems(running.game), "");
    EXPECT_EQ(running.game.GetObjectCount(eActions), 1);
    EXPECT_EQ(running.game.GetObjectCount(eScenes), 1);
  }
}

// GameCurrentDialogAction names the line whose action the dialog choice
// made, as an ordinary link; older players may have put an action there,
// owned or not, or anything else. Such a value loads as nothing: used, it
// would make a dialog action again from what is no line.
TEST(SavegameOlderValues, ACurrentDialogActionThatIsNoLineIsDroppedAtTheLoad) {
  const TCurrentDialogActionCase cases[] = {
      {"an action", [](const TDialogGame& g) { return LinkTo(g.action, false); }, false,
       "object 1 of table Actions (id: 7)"},
      {"a scene", [](const TDialogGame& g) { return LinkTo(g.scene, false); }, false,
       "object 1 of table Scenes (id: 4)"},
      // Kept, it would give the line a second holder, the game object
      // beside its dialog.
      {"a parent link to the line", [](const TDialogGame& g) { return LinkTo(g.line, true); }, false,
       "a parent link to object 1 of table DialogParts (id: 12)"},
      {"an ordinary link to the line", [](const TDialogGame& g) { return LinkTo(g.line, false); }, true, ""},
  };
  for (const TCurrentDialogActionCase& c : cases) ExpectLoadedAsTheRuleSays(c);
}

}  // namespace
