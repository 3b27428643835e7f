// Objects that the game file owns in fields of savegame state, across the
// player's saves: a chain of a game's own savegames loads in any order, and
// a game file that the game loads saves a game that loads. The game file
// is loaded as the player loads it, the states written and loaded as the
// player's savegames are, by the data store alone; the game control's
// action parts and scripts that set those fields are played in
// ksplayer/savegames/savegameOwnedLinksInPlay_test.cpp.
#include <gtest/gtest.h>

#include <string>

#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "testsupport/log_capture.h"
#include "testsupport/project_file_links.h"
#include "testsupport/savegame_file.h"
#include "testsupport/scratch_dir.h"

namespace {

using namespace xmlname;

std::string Said(const TLogCapture& log) {
  std::string said;
  for (const TLogRecord& record : log.Records())
    if (record.level <= LOG_WARNING) said += "\n" + record.text;
  return said;
}

TObjectHandle Find(TKestrovaneGame& game, int table, int id) {
  TObjectHandle found;
  game.GetObject(TObjectId(id, table), &found, true);
  return found;
}

// A scene that owns its first way system in SceneCurrentWaySystem and has
// a second one. The first run saves (S0), changes the way system as
// SET_WAY_SYSTEM does and saves again (S1). The next run loads S1, then S0:
// S1's ordinary link let go of the owned way system, which stays in the
// game, and S0's link to it, the game file's own, loads: the scene has its
// first way system back.
TEST(SavegameOwnedLinksInStore, AnEarlierSaveLoadsAfterALaterOneThatChangedAnOwnedWaySystem) {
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
  {
    TKestrovaneGame first;
    ASSERT_TRUE(first.LoadGame(dir / "game.kpf", "", 2, false, nullptr, nullptr));
    TObjectHandle scene = Find(first, eScenes, sceneId);
    ASSERT_EQ(scene.GetLink(SceneCurrentWaySystem), Find(first, eWaySystems, ownedId));
    ASSERT_TRUE(WriteSavegameState(first, dir / "s0.dat"));
    scene.AddLink(SceneCurrentWaySystem, Find(first, eWaySystems, otherId), true);
    ASSERT_TRUE(WriteSavegameState(first, dir / "s1.dat"));
  }
  TKestrovaneGame next;
  ASSERT_TRUE(next.LoadGame(dir / "game.kpf", "", 2, false, nullptr, nullptr));
  TLogCapture log;
  ASSERT_TRUE(next.LoadSavegame(dir / "s1.dat", "")) << Said(log);
  EXPECT_TRUE(next.LoadSavegame(dir / "s0.dat", "")) << Said(log);
  EXPECT_EQ(Find(next, eScenes, sceneId).GetLink(SceneCurrentWaySystem), Find(next, eWaySystems, ownedId));
}

// A game file whose way system is owned by one scene in its list and, as
// the game file's own parent link, by another scene in
// SceneCurrentWaySystem (an editor's damage). The game's load keeps the
// parent link, with a warning, and plays; its savegame, written and loaded
// at once, loads: what the game load takes, the savegame load takes too.
TEST(SavegameOwnedLinksInStore, AGameFileThatTheGameLoadsSavesAGameThatLoads) {
  TScratchDir dir;
  int currentId = -1;
  {
    TKestrovaneGame editor;
    TObjectHandle root = editor.GetGameObject();
    TObjectHandle current = editor.CreateObject(eScenes, root, GameSceneLinks);
    currentId = current.GetObjectId().GetObjectId();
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
  EXPECT_TRUE(log.HasWarning("game.kpf: the parent link in SceneCurrentWaySystem (id: 641) of object " +
                             std::to_string(currentId) + " of table Scenes"))
      << Said(log);
  ASSERT_TRUE(WriteSavegameState(running, dir / "save.dat"));
  EXPECT_TRUE(running.LoadSavegame(dir / "save.dat", "")) << Said(log);
}

}  // namespace
