// What a savegame's load does with what the running game made in play: it
// goes, and what stays lets go of it (its links to it, the parent it was),
// so that no id the run gave it finds the object the state makes with that
// id; the game file's objects the run put under it stay, with their game
// file's values. The check counts by the same rule, so a state it passes
// at the least budget loads.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datastruct/checkedSavegameState.h"
#include "datastruct/savegameLimits.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "testsupport/back_link_check.h"
#include "testsupport/checked_savegame_state.h"
#include "testsupport/log_capture.h"
#include "testsupport/parent_tree_check.h"
#include "testsupport/project_dump.h"
#include "testsupport/savegame_file.h"
#include "testsupport/scratch_dir.h"
#include "testsupport/xml_savegame_state.h"

namespace {

using namespace xmlname;

// A game file of one scene with objects, and conditions; once the game
// plays (BeginPlay), what it makes is made in play.
struct TPlayedGame {
  TPlayedGame() {
    TObjectHandle root = game.GetGameObject();
    scene = game.CreateObject(eScenes, root, GameSceneLinks);
    for (int i = 0; i < 3; ++i) objects.push_back(game.CreateObject(eObjects, scene, SceneObjects));
    for (int i = 0; i < 3; ++i) game.CreateObject(eConditions, {}, -1);
  }
  TKestrovaneGame game;
  TObjectHandle scene;
  TObjectList objects;
};

// The saved game made a condition of its own in play, which takes the id
// that the running game's condition holds.
std::filesystem::path SavedState(const TScratchDir& dir) {
  TPlayedGame saved;
  saved.game.BeginPlay();
  saved.game.CreateObject(eConditions, {}, -1).SetBool(ConditionValue, true, kWriteOnChange);
  const std::filesystem::path file = dir / "state.kbin";
  EXPECT_TRUE(WriteSavegameState(saved.game, file));
  return file;
}

// An object that stays holds a condition the running game made, in a field
// the state does not set; after the load the field holds nothing, and
// never the state's condition of that id.
TEST(SavegameLoadMadeInPlay, WhatStaysLetsGoOfWhatTheRunMade) {
  struct TCase {
    const char* what;
    std::function<void(TPlayedGame&, const TObjectHandle& made)> hold;
    std::function<bool(TPlayedGame&)> holdsNothing;
  };
  const std::vector<TCase> cases = {
      {"an ordinary link",
       [](TPlayedGame& g, const TObjectHandle& made) { g.objects[0].AddLink(ObjectCondition, made, false); },
       [](TPlayedGame& g) { return g.objects[0].GetLinkTarget(ObjectCondition).IsNone(); }},
      {"an ordinary link in a list",
       [](TPlayedGame& g, const TObjectHandle& made) { g.objects[0].AddLink(ObjectConditions, made, false); },
       [](TPlayedGame& g) { return g.objects[0].GetListSize(ObjectConditions) == 0; }},
      {"the parent link of the object it owns",
       [](TPlayedGame& g, const TObjectHandle& made) {
         ASSERT_TRUE(made.Get()->SetParent(g.objects[0].Get(), ObjectConditions));
       },
       [](TPlayedGame& g) { return g.objects[0].GetListSize(ObjectConditions) == 0; }},
  };
  TScratchDir dir;
  const std::filesystem::path file = SavedState(dir);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TPlayedGame running;
    running.game.BeginPlay();
    c.hold(running, running.game.CreateObject(eConditions, {}, -1));
    TLogCapture log;
    ASSERT_TRUE(running.game.LoadSavegame(file, ""));
    EXPECT_TRUE(c.holdsNothing(running));
    EXPECT_EQ(BackLinkProblems(running.game), "");
    EXPECT_EQ(ParentTreeProblems(running.game), "");
  }
}

// The running game put objects of the game file under a scene it made:
// the scene goes, the objects stay with their game file's values and no
// parent, and the check, which counts no object for them, lets the load
// through at the least budget it passes.
TEST(SavegameLoadMadeInPlay, TheGameFilesObjectsUnderWhatTheRunMadeStay) {
  constexpr int kMoved = 100;
  auto play = [](TPlayedGame& g, bool move) {
    TObjectList moved;
    for (int i = 0; i < kMoved; ++i) {
      // Of the game file: made before it played.
      moved.push_back(g.game.CreateObject(eObjects, {}, -1));
      moved.back().SetPoint(ObjectPosition, {i, i}, kWriteOnChange);
    }
    g.game.BeginPlay();
    if (!move) return moved;
    TObjectHandle made = g.game.CreateObject(eScenes, g.game.GetGameObject(), GameSceneLinks);
    for (const TObjectHandle& object : moved) EXPECT_TRUE(object.Get()->SetParent(made.Get(), SceneObjects));
    return moved;
  };
  TScratchDir dir;
  {
    TPlayedGame saved;
    play(saved, false);
    ASSERT_TRUE(WriteSavegameState(saved.game, dir / "state.kbin"));
  }
  const std::filesystem::path file = dir / "state.kbin";
  auto passes = [&](uint64_t cap) {
    TLogCapture log;
    TPlayedGame running;
    play(running, true);
    std::unique_ptr<TCheckedSavegameState> state = ReadCheckedState(running.game, file, cap);
    return state && state->Judge(running.game);
  };
  uint64_t refused = 1, passed = kMinSavegameLoad * 64;
  ASSERT_TRUE(passes(passed));
  while (passed - refused > 1) {
    const uint64_t cap = refused + (passed - refused) / 2;
    (passes(cap) ? passed : refused) = cap;
  }
  TPlayedGame running;
  const TObjectList moved = play(running, true);
  std::unique_ptr<TCheckedSavegameState> state = ReadCheckedState(running.game, file, passed);
  ASSERT_TRUE(state);
  TLogCapture log;
  ASSERT_TRUE(running.game.LoadSavegame(*state)) << "the budget of " << passed << " bytes refused it halfway";
  EXPECT_EQ(running.game.GetObjectCount(eScenes), 1);
  for (int i = 0; i < kMoved; ++i) {
    EXPECT_FALSE(moved[static_cast<size_t>(i)].IsNull());
    EXPECT_EQ(moved[static_cast<size_t>(i)].GetPoint(ObjectPosition), (TPoint{i, i}));
    EXPECT_TRUE(moved[static_cast<size_t>(i)].GetParent().IsNull());
  }
  EXPECT_EQ(ParentTreeProblems(running.game), "");
}

// What the saving run made in play (conditions, objects of its scene) is
// in its state, and the load makes it again, whichever form the state
// has: an XML state as a KBIN one, the least budget its check passes
// included.
TEST(SavegameLoadMadeInPlay, WhatTheSavingRunMadeComesBackInEitherForm) {
  constexpr int kMade = 40;
  TScratchDir dir;
  {
    TPlayedGame saved;
    saved.game.GetGameObject().SetString(GameId, "1", kWriteOnChange);
    saved.game.BeginPlay();
    for (int i = 0; i < kMade; ++i) {
      saved.game.CreateObject(eConditions, {}, -1).SetBool(ConditionValue, true, kWriteOnChange);
      saved.game.CreateObject(eObjects, saved.scene, SceneObjects).SetInt(ObjectVisibility, i, kWriteOnChange);
    }
    ASSERT_TRUE(WriteSavegameState(saved.game, dir / "state.kbin"));
    std::ofstream(dir / "state.xml", std::ios::binary) << XmlSavegameState(saved.game);
  }
  auto running = [] {
    auto played = std::make_unique<TPlayedGame>();
    played->game.GetGameObject().SetString(GameId, "1", kWriteOnChange);
    played->game.BeginPlay();
    return played;
  };
  std::string loadedFromKbin;
  for (const char* form : {"state.kbin", "state.xml"}) {
    SCOPED_TRACE(form);
    const std::filesystem::path file = dir / form;
    auto passes = [&](uint64_t cap) {
      TLogCapture log;
      auto played = running();
      std::unique_ptr<TCheckedSavegameState> state = ReadCheckedState(played->game, file, cap);
      return state && state->Judge(played->game);
    };
    uint64_t refused = 1, passed = kMinSavegameLoad * 64;
    ASSERT_TRUE(passes(passed));
    while (passed - refused > 1) {
      const uint64_t cap = refused + (passed - refused) / 2;
      (passes(cap) ? passed : refused) = cap;
    }
    auto played = running();
    std::unique_ptr<TCheckedSavegameState> state = ReadCheckedState(played->game, file, passed);
    ASSERT_TRUE(state);
    TLogCapture log;
    ASSERT_TRUE(played->game.LoadSavegame(*state)) << "the budget of " << passed << " bytes refused it halfway";
    EXPECT_EQ(played->game.GetObjectCount(eConditions), 3 + kMade);
    EXPECT_EQ(played->game.GetObjectCount(eObjects), 3 + kMade);
    EXPECT_EQ(ParentTreeProblems(played->game), "");
    // The tables alike (the game object's stamp is each reader's own).
    const std::string dump = DumpProject(played->game);
    const std::string tables = dump.substr(dump.find("\ntable "));
    if (loadedFromKbin.empty())
      loadedFromKbin = tables;
    else
      EXPECT_EQ(tables, loadedFromKbin);
  }
}

}  // namespace
