// A savegame's load depends on the game file and the state alone: whatever
// the loading run made in play, and whatever states it loaded before, the
// game after the load is the one a run that only started leaves, down to
// the ids the next objects made in play take and the save written then.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "baselib/xmlStringWriter.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "testsupport/back_link_check.h"
#include "testsupport/log_capture.h"
#include "testsupport/older_savegame_state.h"
#include "testsupport/project_dump.h"
#include "testsupport/savegame_file.h"
#include "testsupport/scratch_dir.h"
#include "testsupport/xml_savegame_state.h"

namespace {

using namespace xmlname;

// The game file: a scene with objects and conditions; then it plays.
void StartTheGame(TKestrovaneGame& game) {
  TObjectHandle root = game.GetGameObject();
  root.SetString(GameId, "1", kWriteOnChange);
  TObjectHandle scene = game.CreateObject(eScenes, root, GameSceneLinks);
  for (int i = 0; i < 3; ++i) game.CreateObject(eObjects, scene, SceneObjects);
  for (int i = 0; i < 3; ++i) game.CreateObject(eConditions, {}, -1);
  game.BeginPlay();
}

// A saved game that made conditions in play, and an object of its scene.
void MakeInPlay(TKestrovaneGame& game, int conditions) {
  for (int i = 0; i < conditions; ++i)
    game.CreateObject(eConditions, {}, -1).SetBool(ConditionValue, true, kWriteOnChange);
  TObjectList scenes;
  game.GetTableObjects(eScenes, &scenes, false);
  game.CreateObject(eObjects, scenes.front(), SceneObjects).SetInt(ObjectVisibility, conditions, kWriteOnChange);
}

std::string SavedState(TKestrovaneGame& game) {
  TXMLStringWriter writer;
  if (!game.SaveToWriter(writer)) return {};
  const TMemoryBuffer& bytes = writer.GetBuffer();
  return std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
}

TEST(SavegameLoadRunHistory, TheGameAfterALoadIsTheSameWhateverTheRunDidBefore) {
  TScratchDir dir;
  {
    TKestrovaneGame saved;
    StartTheGame(saved);
    MakeInPlay(saved, 1);
    ASSERT_TRUE(WriteSavegameState(saved, dir / "state.kbin"));
    std::ofstream(dir / "state.xml", std::ios::binary) << XmlSavegameState(saved);
    // Another state, which made more in play than the one loaded after it.
    TKestrovaneGame earlier;
    StartTheGame(earlier);
    MakeInPlay(earlier, 4);
    ASSERT_TRUE(WriteSavegameState(earlier, dir / "earlier.kbin"));
  }
  struct THistory {
    const char* what;
    std::function<void(TKestrovaneGame&)> play;
  };
  const std::vector<THistory> histories = {
      {"made conditions and an object in play", [](TKestrovaneGame& game) { MakeInPlay(game, 6); }},
      {"loaded a state that made more in play",
       [&dir](TKestrovaneGame& game) { ASSERT_TRUE(game.LoadSavegame(dir / "earlier.kbin", "")); }},
      {"loaded that state, then made more",
       [&dir](TKestrovaneGame& game) {
         ASSERT_TRUE(game.LoadSavegame(dir / "earlier.kbin", ""));
         MakeInPlay(game, 2);
       }},
  };
  TLogCapture log;
  for (const char* form : {"state.kbin", "state.xml"}) {
    SCOPED_TRACE(form);
    // What a run that only started leaves, and what it saves once it made a
    // condition and an object in play after the load.
    TKestrovaneGame fresh;
    StartTheGame(fresh);
    ASSERT_TRUE(fresh.LoadSavegame(dir / form, ""));
    const std::string loaded = DumpProject(fresh);
    MakeInPlay(fresh, 1);
    const std::string savedAfter = SavedState(fresh);
    for (const THistory& history : histories) {
      SCOPED_TRACE(history.what);
      TKestrovaneGame game;
      StartTheGame(game);
      history.play(game);
      ASSERT_TRUE(game.LoadSavegame(dir / form, ""));
      EXPECT_EQ(DumpProject(game), loaded);
      EXPECT_EQ(BackLinkProblems(game), "");
      MakeInPlay(game, 1);
      EXPECT_EQ(SavedState(game), savedAfter);
    }
  }
}

// The fields an older state's version did not hold: the state sets none
// of them, and after its load they hold what the game file holds, what
// ever the run put there (values, links, the character's items), as in a
// run that only started; the state's own fields and the version's steps
// are the state's.
TEST(SavegameLoadRunHistory, AnOlderStateLeavesTheFieldsItsVersionLackedAsTheGameFileHoldsThem) {
  auto start = [](TKestrovaneGame& game) {
    TObjectHandle root = game.GetGameObject();
    root.SetString(GameId, "1", kWriteOnChange);
    root.SetBool(GameShowBlackScreenAfterVideo, true, kWriteOnChange);
    root.SetString(GameVideoSubtitleLanguage, "de", kWriteOnChange);
    TObjectHandle scene = game.CreateObject(eScenes, root, GameSceneLinks);
    for (int i = 0; i < 3; ++i) game.CreateObject(eObjects, scene, SceneObjects);
    game.CreateObject(eCharacters, root, GameCharacterLinks).AddLink(CharacterScene, scene, false);
    game.BeginPlay();
  };
  auto play = [](TKestrovaneGame& game) {
    TObjectHandle root = game.GetGameObject();
    root.SetInt(SpeakerSoundPanFactor, 77, kWriteOnChange);
    root.SetBool(GameShowBlackScreenAfterVideo, false, kWriteOnChange);
    root.SetString(GameVideoSubtitleLanguage, "fr", kWriteOnChange);
    TObjectList characters, objects;
    game.GetTableObjects(eCharacters, &characters, false);
    game.GetTableObjects(eObjects, &objects, false);
    root.AddLink(GameUsedItem, objects[1], false);
    root.AddLink(GameCurrentObject, characters.front(), false);
    characters.front().AddLink(CharacterItems, objects[1], false);
    characters.front().SetInt(CharacterTint, 5, kWriteOnChange);
  };
  TScratchDir dir;
  std::vector<std::filesystem::path> states;
  {
    TKestrovaneGame saved;
    start(saved);
    for (int version : {110, 120, 150, 165}) {
      TMemoryBuffer older;
      ASSERT_TRUE(BuildOlderSavegameState(saved, version, older));
      states.push_back(dir / ("v" + std::to_string(version) + ".kbin"));
      std::ofstream(states.back(), std::ios::binary)
          .write(reinterpret_cast<const char*>(older.GetData()), static_cast<std::streamsize>(older.GetSize()));
    }
  }
  TLogCapture log;
  for (const std::filesystem::path& state : states) {
    SCOPED_TRACE(state.filename().string());
    TKestrovaneGame fresh;
    start(fresh);
    ASSERT_TRUE(fresh.LoadSavegame(state, ""));
    TKestrovaneGame game;
    start(game);
    play(game);
    ASSERT_TRUE(game.LoadSavegame(state, ""));
    EXPECT_EQ(DumpProject(game), DumpProject(fresh));
    EXPECT_EQ(BackLinkProblems(game), "");
  }
}

}  // namespace
