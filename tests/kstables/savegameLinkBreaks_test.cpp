// Counter-examples to "what the running game holds, it saves; what it saves,
// it loads", at the level of the game's project: a game file loaded as the
// player loads it, states written and loaded as the player's savegames are.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "baselib/xmlStringWriter.h"
#include "kstables/gameXmlNames.h"
#include "kstables/isInTable.h"
#include "kstables/kestrovaneClipboard.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "testsupport/log_capture.h"
#include "testsupport/project_file_links.h"
#include "testsupport/scratch_dir.h"

namespace {

using namespace xmlname;

std::string Said(const TLogCapture& log) {
  std::string said;
  for (const TLogRecord& record : log.Records())
    if (record.level <= LOG_WARNING) said += "\n" + record.text;
  return said;
}

bool WriteState(TKestrovaneGame& game, const std::filesystem::path& file) {
  TXMLStringWriter writer;
  if (!game.SaveToWriter(writer)) return false;
  const TMemoryBuffer& bytes = writer.GetBuffer();
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
  return true;
}

// A scene that owns its first way system in SceneCurrentWaySystem and has
// a second one. The first run saves (S0), changes the way system as
// SET_WAY_SYSTEM does and saves again (S1). The next run loads S1, then S0:
// S1's ordinary link took the parent from the owned way system (it stays in
// the project, owned by nothing), and S0's parent link, which passes only
// where the running project holds it itself, is refused. A chain of the
// player's own savegames breaks without any object going.
TEST(SavegameLinkBreaks, AnEarlierSaveLoadsAfterALaterOneThatChangedAnOwnedWaySystem) {
  TScratchDir dir;
  int sceneId = -1, ownedId = -1, otherId = -1;
  {
    TKestrovaneGame editor;
    TObjectHandle root = editor.GetGameObject();
    TObjectHandle scene = editor.CreateObject(eScenes, root, GameSceneLinks);
    root.AddLink(GameCurrentScene, scene, false);
    TObjectHandle owned = editor.CreateObject(eWaySystems, TObjectHandle(), -1);
    LinkAsProjectFile(scene, SceneCurrentWaySystem, owned, true);
    const TObjectHandle other = editor.CreateObject(eWaySystems, scene, SceneWaySystems);
    sceneId = scene.GetObjectId().GetObjectId();
    ownedId = owned.GetObjectId().GetObjectId();
    otherId = other.GetObjectId().GetObjectId();
    ASSERT_TRUE(editor.Save(dir / "game.kpf", nullptr));
  }
  auto find = [](TKestrovaneGame& game, int table, int id) {
    TObjectHandle found;
    game.GetObject(TObjectId(id, table), &found, true);
    return found;
  };
  {
    TKestrovaneGame first;
    ASSERT_TRUE(first.LoadGame(dir / "game.kpf", "", 2, false, nullptr, nullptr));
    TObjectHandle scene = find(first, eScenes, sceneId);
    ASSERT_EQ(scene.GetLink(SceneCurrentWaySystem), find(first, eWaySystems, ownedId));
    ASSERT_TRUE(WriteState(first, dir / "s0.dat"));
    scene.AddLink(SceneCurrentWaySystem, find(first, eWaySystems, otherId), true);
    ASSERT_TRUE(WriteState(first, dir / "s1.dat"));
  }
  TKestrovaneGame next;
  ASSERT_TRUE(next.LoadGame(dir / "game.kpf", "", 2, false, nullptr, nullptr));
  TLogCapture log;
  ASSERT_TRUE(next.LoadSavegame(dir / "s1.dat", "")) << Said(log);
  EXPECT_TRUE(next.LoadSavegame(dir / "s0.dat", "")) << Said(log);
  EXPECT_EQ(find(next, eScenes, sceneId).GetLink(SceneCurrentWaySystem), find(next, eWaySystems, ownedId));
}

// A project whose way system is owned by one scene in its list and, as the
// project's own parent link, by another scene in SceneCurrentWaySystem (an
// editor's damage). The game's load keeps the parent link (the field holds
// it as the project's own) and plays; its savegame, written and loaded at
// once, is refused: the way system "would have two parents". What the game
// load takes and what the savegame load takes part on parents.
TEST(SavegameLinkBreaks, AProjectTheGameLoadsSavesAGameThatLoads) {
  TScratchDir dir;
  {
    TKestrovaneGame editor;
    TObjectHandle root = editor.GetGameObject();
    TObjectHandle current = editor.CreateObject(eScenes, root, GameSceneLinks);
    const TObjectHandle owner = editor.CreateObject(eScenes, root, GameSceneLinks);
    root.AddLink(GameCurrentScene, current, false);
    TObjectHandle ways = editor.CreateObject(eWaySystems, owner, SceneWaySystems);
    LinkAsProjectFile(current, SceneCurrentWaySystem, ways, true);
    // The owner's list holds it still; its parent is what the file reads last.
    ways.Get()->SetParentFacts(owner.GetObjectId(), SceneWaySystems);
    ASSERT_TRUE(editor.Save(dir / "game.kpf", nullptr));
  }
  TKestrovaneGame running;
  TLogCapture log;
  ASSERT_TRUE(running.LoadGame(dir / "game.kpf", "", 2, false, nullptr, nullptr)) << Said(log);
  ASSERT_TRUE(WriteState(running, dir / "save.dat"));
  EXPECT_TRUE(running.LoadSavegame(dir / "save.dat", "")) << Said(log);
}

// Clipboard text comes from any program. A character pasted from it into
// the game keeps the links its text holds (the paste copies values as they
// are), past the rule of CharacterCurrentOutfit, state that project files
// hold too: here the outfit is the character itself. The game holds what
// its savegame cannot load.
TEST(SavegameLinkBreaks, APastedCharacterKeepsToTheRulesOfItsSavegameLinks) {
  TKestrovaneGame game;
  TObjectHandle root = game.GetGameObject();
  const TObjectHandle scene = game.CreateObject(eScenes, root, GameSceneLinks);
  root.AddLink(GameCurrentScene, scene, false);
  std::string text;
  {
    TKestrovaneGame other;
    const TObjectHandle stranger = other.CreateObject(eCharacters, other.GetGameObject(), GameCharacterLinks);
    TKestrovaneClipboard trees;
    trees.AddObjects({stranger});
    TObjectHandle copied;
    ASSERT_TRUE(trees.GetObject(stranger.GetObjectId(), &copied, false));
    LinkAsProjectFile(copied, CharacterCurrentOutfit, copied, false);
    text = trees.SaveToXmlString();
    ASSERT_FALSE(text.empty());
  }
  TKestrovaneClipboard trees;
  ASSERT_TRUE(trees.ReadFromText(text));
  TObjectList pasted;
  TLogCapture log;
  ASSERT_TRUE(trees.PasteInto(game, root, GameCharacterLinks, pasted)) << Said(log);
  ASSERT_EQ(pasted.size(), 1u);
  EXPECT_FALSE(IsInTable(pasted[0].GetLink(CharacterCurrentOutfit), eCharacters))
      << "the game holds a character's outfit that is a character";
  // The paste goes on without the link, and says which it refused.
  const std::string pastedName = "object " + std::to_string(pasted[0].GetObjectId().GetObjectId()) +
                                 " of table Characters (id: 0)";
  EXPECT_TRUE(log.HasWarning("The pasted link in " + pastedName + " is dropped. Field CharacterCurrentOutfit (id: "))
      << Said(log);
  TScratchDir dir;
  ASSERT_TRUE(WriteState(game, dir / "save.dat"));
  EXPECT_TRUE(game.LoadSavegame(dir / "save.dat", "")) << Said(log);
}

}  // namespace
