// A savegame's load refused at whatever point it fails leaves the running
// game as it was: memory that runs out, or the load's budget reached, at
// each depth of the load (its check, its walk, its bookkeeping after, an
// older state's version steps), in both forms of a state and of an older
// version, over a game holding objects it made in play, by every road into
// the load, again and again. And the check counts what the load makes, so
// a state it passes is not refused halfway by the budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "baselib/log.h"
#include "baselib/logErrorHold.h"
#include "baselib/xmlStringWriter.h"
#include "datastruct/checkedSavegameState.h"
#include "datastruct/kbinStream.h"
#include "datastruct/kestrovane.h"
#include "datastruct/loadBudget.h"
#include "datastruct/loadCheckpoint.h"
#include "datastruct/savegameLimits.h"
#include "datastruct/table.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "testsupport/back_link_check.h"
#include "testsupport/checked_savegame_state.h"
#include "testsupport/failing_allocation.h"
#include "testsupport/log_capture.h"
#include "testsupport/older_savegame_state.h"
#include "testsupport/project_dump.h"
#include "testsupport/savegame_file.h"
#include "testsupport/schema_fingerprint.h"
#include "testsupport/scratch_dir.h"
#include "testsupport/xml_savegame_state.h"

namespace {

using namespace xmlname;

// The game file both runs share: scenes with objects, conditions, values,
// a character with a dialog line and the game's actions with their parts.
void BuildGameFile(TKestrovaneGame& game) {
  TObjectHandle root = game.GetGameObject();
  root.SetString(GameId, "1", kWriteOnChange);
  for (int s = 0; s < 10; ++s) {
    TObjectHandle scene = game.CreateObject(eScenes, root, GameSceneLinks);
    for (int i = 0; i < 5; ++i) game.CreateObject(eObjects, scene, SceneObjects);
  }
  for (int i = 0; i < 20; ++i) {
    game.CreateObject(eConditions, {}, -1);
    game.CreateObject(eValues, {}, -1);
  }
  TObjectHandle hero = game.CreateObject(eCharacters, root, GameCharacterLinks);
  game.CreateObject(eDialogParts, game.CreateObject(eDialogs, hero, CharacterDialogs), DialogDialogParts);
  for (int i = 0; i < 5; ++i) {
    TObjectHandle action = game.CreateObject(eActions, root, GameActions);
    for (int p = 0; p < 3; ++p) game.CreateObject(eActionParts, action, ActionActionParts);
  }
}

TObjectHandle Nth(TKestrovaneGame& game, int tableId, size_t n) {
  TObjectList objects;
  game.GetTableObjects(tableId, &objects, false);
  return n < objects.size() ? objects[n] : TObjectHandle();
}

// What the running game made while it ran: running copies of actions,
// animations and texts; a dialog line's copy of an action (with its
// parts), and an action it made that a running copy and an object of the
// game file hold; conditions it made, whose ids the saved game gave
// conditions of its own.
void PlayTheGame(TKestrovaneGame& game, int scene, int madeConditions) {
  TObjectHandle root = game.GetGameObject();
  root.AddLink(GameCurrentScene, Nth(game, eScenes, static_cast<size_t>(scene)), false);
  for (int i = 0; i < 20; ++i) {
    Nth(game, eConditions, static_cast<size_t>(i)).SetBool(ConditionValue, (i + scene) % 3 == 0, kWriteOnChange);
    Nth(game, eValues, static_cast<size_t>(i)).SetInt(ValueInt, i * scene, kWriteOnChange);
    Nth(game, eObjects, static_cast<size_t>(i)).SetInt(ObjectVisibility, scene, kWriteOnChange);
  }
  for (int i = 0; i < 3 + scene % 4; ++i) {
    game.CreateActiveObject(eActiveActions, Nth(game, eActions, static_cast<size_t>(i)))
        .SetInt(ActionPauseTime, i + scene, kWriteOnChange);
    TObjectHandle animation = game.CreateObject(eAnimations, {}, -1);
    game.CreateActiveObject(eActiveAnimations, animation).SetInt(AnimationCurrentSpriteIndex, i, kWriteOnChange);
    TObjectHandle text = game.CreateObject(eTexts, {}, -1);
    game.CreateActiveObject(eActiveTexts, text).SetString(TextCurrentText, "Line " + std::to_string(scene), 0);
  }
  game.BeginPlay();
  game.CopyObject(Nth(game, eActions, 1), root, GameDialogAction);
  TObjectHandle made = game.CreateObject(eActions, {}, -1);
  game.CreateObject(eActionParts, made, ActionActionParts);
  game.CreateActiveObject(eActiveActions, made);
  Nth(game, eObjects, 0).AddLink(ObjectActions, made, false);
  for (int i = 0; i < madeConditions; ++i) game.CreateObject(eConditions, {}, -1);
}

void WriteBuffer(const std::filesystem::path& file, const TMemoryBuffer& bytes) {
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.GetData()), static_cast<std::streamsize>(bytes.GetSize()));
}

// The saved game: another scene, other values, its own running copies, and
// conditions it made before it ran, with the ids of the running game's; in
// each form of a state: KBIN and XML, of this version and of an older one,
// and one that holds an older player's value (GameCurrentDialogAction
// naming an action, which the load drops).
void WriteSavedState(const std::filesystem::path& directory, int madeConditions) {
  TKestrovaneGame saved;
  BuildGameFile(saved);
  for (int i = 0; i < madeConditions; ++i) saved.CreateObject(eConditions, {}, -1).SetBool(ConditionValue, true, 0);
  PlayTheGame(saved, 4, 0);
  const TObjectHandle line = Nth(saved, eDialogParts, 0);
  saved.GetGameObject().AddLink(GameCurrentDialogAction, line, false);
  ASSERT_TRUE(WriteSavegameState(saved, directory / "state.kbin"));
  const std::string xml = XmlSavegameState(saved);
  std::ofstream(directory / "state.xml", std::ios::binary) << xml;
  TMemoryBuffer older;
  ASSERT_TRUE(BuildOlderSavegameState(saved, 120, older));
  WriteBuffer(directory / "older.kbin", older);
  const std::string version = "version=\"" + std::to_string(kGameFormatVersion) + "\"";
  std::ofstream(directory / "older.xml", std::ios::binary)
      << xml.substr(0, xml.find(version)) << "version=\"120\"" << xml.substr(xml.find(version) + version.size());
  TXMLStringWriter writer;
  ASSERT_TRUE(saved.SaveToWriter(writer));
  TMemoryBuffer dropped;
  dropped.Append(writer.GetBuffer().GetData(), writer.GetBuffer().GetSize());
  const TObjectId action = Nth(saved, eActions, 0).GetObjectId();
  ASSERT_TRUE(ReplaceStateLink(dropped, {line.GetObjectId().GetObjectId(), eDialogParts},
                               {action.GetObjectId(), action.GetTableId()}));
  WriteBuffer(directory / "dropped.kbin", dropped);
}

const char* const kStateForms[] = {"state.kbin", "state.xml", "older.kbin", "older.xml", "dropped.kbin"};

std::unique_ptr<TKestrovaneGame> RunningGame(int madeConditions) {
  auto game = std::make_unique<TKestrovaneGame>();
  BuildGameFile(*game);
  PlayTheGame(*game, 8, madeConditions);
  return game;
}
void RaiseOverBudget() { throw TLoadOverBudget(); }

// The requests of a state's judge, and of its whole load, which goes
// through.
struct TLoadAllocations {
  uint64_t judged = 0;
  uint64_t whole = 0;
};
TLoadAllocations CountLoadAllocations(TKestrovaneGame& game, const TCheckedSavegameState& state) {
  TLoadAllocations counted;
  failingalloc::CountAllocations();
  EXPECT_TRUE(state.Judge(game));
  counted.judged = failingalloc::AllocationsCounted();
  failingalloc::CountAllocations();
  EXPECT_TRUE(game.LoadSavegame(state));
  counted.whole = failingalloc::AllocationsCounted();
  return counted;
}

TEST(SavegameLoadRefused, ARefusalAtAnyDepthLeavesTheGameAsItWas) {
  constexpr int kMadeConditions = 6;
  TScratchDir dir;
  WriteSavedState(dir.Path(), kMadeConditions);
  struct TRaise {
    const char* what;
    void (*raise)();
  };
  const std::vector<TRaise> raises = {{"memory runs out", nullptr}, {"the budget is reached", RaiseOverBudget}};
  for (const char* form : kStateForms) {
    SCOPED_TRACE(form);
    // A load that goes through: what its judge costs, what the whole load
    // costs, and what it leaves.
    std::string loadedClean;
    uint64_t judged = 0, allocations = 0;
    {
      std::unique_ptr<TKestrovaneGame> game = RunningGame(kMadeConditions);
      std::unique_ptr<TCheckedSavegameState> state = ReadCheckedState(*game, dir / form);
      ASSERT_TRUE(state);
      TLogCapture log;
      const TLoadAllocations counted = CountLoadAllocations(*game, *state);
      if (::testing::Test::HasFailure()) return;
      judged = counted.judged;
      allocations = counted.whole;
      loadedClean = DumpProject(*game);
      EXPECT_EQ(BackLinkProblems(*game), "");
    }
    ASSERT_GT(allocations, judged + 50);
    // A few depths inside the load's own judge, then every few allocations
    // of what follows it.
    std::vector<uint64_t> depths;
    for (uint64_t depth = 1; depth < judged; depth += judged / 4 + 1) depths.push_back(depth);
    for (uint64_t depth = judged + 1; depth < allocations; depth += (allocations - judged) / 60 + 1)
      depths.push_back(depth);
    for (const TRaise& raise : raises) {
      SCOPED_TRACE(raise.what);
      for (uint64_t depth : depths) {
        SCOPED_TRACE("refused at allocation " + std::to_string(depth) + " of " + std::to_string(allocations));
        std::unique_ptr<TKestrovaneGame> game = RunningGame(kMadeConditions);
        std::unique_ptr<TCheckedSavegameState> state = ReadCheckedState(*game, dir / form);
        ASSERT_TRUE(state);
        const std::string before = DumpProject(*game);
        const std::string schemas = SchemaFingerprint(*game);
        // Refused there, then at another depth: each leaves the game as it
        // was (a request that fails and is done without, a sort's buffer,
        // may let the load go through: it does so whole, or not at all).
        bool loaded = false;
        for (uint64_t at : {depth, depth / 2 + 1}) {
          if (loaded) break;
          {
            TLogCapture log;
            failingalloc::FailAllocationNumber(at, raise.raise);
            loaded = game->LoadSavegame(*state);
            failingalloc::Disarm();
          }
          ASSERT_TRUE(failingalloc::HasFailed());
          EXPECT_EQ(DumpProject(*game), loaded ? loadedClean : before);
          EXPECT_EQ(SchemaFingerprint(*game), schemas);
          EXPECT_EQ(BackLinkProblems(*game), "");
        }
        // The next load of the same state leaves what a clean load leaves.
        TLogCapture log;
        ASSERT_TRUE(game->LoadSavegame(*state));
        EXPECT_EQ(DumpProject(*game), loadedClean);
      }
    }
  }
}

// The roads that read the state themselves, TKestrovane::Load with a
// savegame and LoadSavegame of a file, answer false wherever memory runs
// out (the file's name worded, the refusal's lines written), throw
// nothing, and leave the game as it was: its values, its schemas, the file
// it names as its own, and a project's pre-load waiting for its full load.
TEST(SavegameLoadRefused, EveryRoadThatReadsTheStateAnswersFalseAndLeavesTheGameAsItWas) {
  TScratchDir dir;
  WriteSavedState(dir.Path(), 3);
  TKestrovaneGame editor;
  BuildGameFile(editor);
  ASSERT_TRUE(editor.Save(dir / "game.kpx", nullptr));
  TKestrovaneGame preloaded;
  ASSERT_TRUE(preloaded.Load(dir / "game.kpx", "", false, 0, nullptr, nullptr, nullptr));
  ASSERT_TRUE(kbin::HasPayload());
  using TRoad = bool (*)(TKestrovaneGame&, const std::filesystem::path&);
  const std::vector<std::pair<const char*, TRoad>> roads = {
      {"LoadSavegame", [](TKestrovaneGame& game, const std::filesystem::path& file) {
         return game.LoadSavegame(file, "");
       }},
      {"Load", [](TKestrovaneGame& game, const std::filesystem::path& file) {
         return game.Load(file, "", true, 2, nullptr, nullptr, nullptr);
       }},
  };
  for (const auto& [road, load] : roads) {
    for (const char* form : {"state.kbin", "state.xml", "older.kbin"}) {
      SCOPED_TRACE(std::string(road) + " of " + form);
      const std::filesystem::path file = dir / form;
      std::string loadedClean;
      uint64_t allocations = 0;
      {
        std::unique_ptr<TKestrovaneGame> game = RunningGame(3);
        TLogCapture log;
        failingalloc::CountAllocations();
        ASSERT_TRUE(load(*game, file));
        allocations = failingalloc::AllocationsCounted();
        loadedClean = DumpProject(*game);
        EXPECT_EQ(game->GetProjectFile(), file);
      }
      for (uint64_t depth = 1; depth < allocations; depth += allocations / 80 + 1) {
        SCOPED_TRACE("refused at allocation " + std::to_string(depth) + " of " + std::to_string(allocations));
        std::unique_ptr<TKestrovaneGame> game = RunningGame(3);
        const std::string before = DumpProject(*game);
        const std::string schemas = SchemaFingerprint(*game);
        bool loaded = false;
        {
          TLogCapture log;
          failingalloc::FailAllocationNumber(depth);
          try {
            loaded = load(*game, file);
          } catch (const std::exception& escaped) {
            ADD_FAILURE() << "the load threw " << escaped.what();
          }
          failingalloc::Disarm();
        }
        EXPECT_EQ(DumpProject(*game), loaded ? loadedClean : before);
        EXPECT_EQ(SchemaFingerprint(*game), schemas);
        EXPECT_EQ(game->GetProjectFile(), loaded ? file : std::filesystem::path());
        EXPECT_EQ(game->GetLastFile(), loaded ? file : std::filesystem::path());
        EXPECT_TRUE(kbin::HasPayload()) << "the pre-load's stream is gone";
      }
    }
  }
}

// A state its check refuses, memory running out at each depth of the load
// in turn: the load answers false and leaves the game as it was. The check
// builds the schemas of the state's version, process-wide, and the first
// build of a version in a process needs memory (its fields take more room
// than the current ones): one cut short there leaves groups of two
// versions, and the check builds the project's own again all the same.
// The refusal's lines are held and written as the load ends, memory
// running out there too. (ctest runs each test in a process of its own; in
// one that built the version before, no build needs memory.)
TEST(SavegameLoadRefused, AStateRefusedWhileMemoryRunsOutLeavesTheSchemasAndTheGame) {
  TScratchDir dir;
  std::unique_ptr<TKestrovaneGame> game = RunningGame(3);
  // The running game's own state, stamped with an older version whose
  // schemas no one in this process built: its check builds them, and then
  // refuses the fields that version did not hold.
  TXMLStringWriter writer;
  ASSERT_TRUE(game->SaveToWriter(writer));
  TMemoryBuffer state;
  state.Append(writer.GetBuffer().GetData(), writer.GetBuffer().GetSize());
  const std::vector<TStateTreeNode> tree = ReadStateTree(state);
  ASSERT_FALSE(tree.empty());
  // The version follows the tree, the project type and the revision.
  const uint32_t versionAt = tree.back().at + 4 + 8;
  for (uint32_t i = 0; i < 4; ++i) state.GetData()[versionAt + i] = static_cast<uint8_t>(99u >> (8 * i));
  const std::filesystem::path file = dir / "v99.dat";
  WriteBuffer(file, state);
  const std::string before = DumpProject(*game);
  const std::string schemas = SchemaFingerprint(*game);
  for (uint64_t depth = 1;; ++depth) {
    SCOPED_TRACE("memory runs out at allocation " + std::to_string(depth));
    {
      TLogCapture log;
      failingalloc::FailAllocationNumber(depth);
      EXPECT_FALSE(game->LoadSavegame(file, ""));
      failingalloc::Disarm();
    }
    ASSERT_EQ(SchemaFingerprint(*game), schemas);
    EXPECT_EQ(DumpProject(*game), before);
    if (!failingalloc::HasFailed()) break;
  }
}

// The way back needs no memory: the checkpoint puts the game back with
// every allocation failing.
TEST(SavegameLoadRefused, TheWayBackTakesNoMemory) {
  std::unique_ptr<TKestrovaneGame> game = RunningGame(3);
  const std::string before = DumpProject(*game);
  auto checkpoint = std::make_unique<TLoadCheckpoint>(*game);
  checkpoint->SetAsideReplacedObjects();
  // What a load would do: values, links, objects made and records read.
  TObjectHandle root = game->GetGameObject();
  root.AddLink(GameCurrentScene, Nth(*game, eScenes, 2), false);
  Nth(*game, eConditions, 0).SetBool(ConditionValue, true, kWriteOnChange);
  game->CreateActiveObject(eActiveActions, Nth(*game, eActions, 3));
  game->CreateObject(eConditions, {}, -1);
  ASSERT_NE(DumpProject(*game), before);
  failingalloc::FailEveryAllocation();
  checkpoint.reset();
  failingalloc::Disarm();
  EXPECT_FALSE(failingalloc::HasFailed());
  EXPECT_EQ(DumpProject(*game), before);
  EXPECT_EQ(BackLinkProblems(*game), "");
}

// A game whose own schemas cannot be built again once refuseOwnSchemas is
// set, as where that rebuild needs memory: the way back after an older
// state's walk needs it.
class TGameWithoutRoomForItsSchemas : public TKestrovaneGame {
 public:
  bool BuildSchemas(int version) override {
    if (refuseOwnSchemas && version == kGameFormatVersion) throw std::bad_alloc();
    return TKestrovaneGame::BuildSchemas(version);
  }
  bool refuseOwnSchemas = false;
};

// Where even the way back finds no memory, the program ends in its one
// fatal line, after the errors the load held, and the end a fatal line
// takes (the handler's), with every allocation failing: not in a crash.
TEST(SavegameLoadRefusedDeathTest, AWayBackWithoutMemoryEndsInTheFatalLine) {
  constexpr int kEndedByTheHandler = 3;
  EXPECT_EXIT(
      {
        Log::SetTarget(nullptr);  // standard error, as the death test reads it
        Log::SetFatalHandler([](const std::string& text) {
          std::fprintf(stderr, "The game ends: %s\n", text.c_str());
          std::_Exit(kEndedByTheHandler);
        });
        TGameWithoutRoomForItsSchemas game;
        BuildGameFile(game);
        PlayTheGame(game, 8, 3);
        auto checkpoint = std::make_unique<TLoadCheckpoint>(game);
        checkpoint->SetAsideReplacedObjects();
        // An older state's walk: the project has that version's schemas.
        game.BuildSchemas(120);
        TLogErrorHold hold;
        LOG_ERR("The load's reason");
        game.refuseOwnSchemas = true;
        failingalloc::FailEveryAllocation();
        checkpoint.reset();
      },
      ::testing::ExitedWithCode(kEndedByTheHandler),
      "Error: The load's reason\n.*Error: A savegame's load was refused, and the game it was loaded into cannot be "
      "put back\\.\n.*The game ends: A savegame's load was refused");
}

// A state's load refused between a game file's pre-load and its full load drops the parent records the pre-load left pending, so the full load leaves the game's scenes without their parent.
TEST(SavegameLoadRefused, ARefusalBetweenAPreLoadAndItsFullLoadKeepsTheRecordsPending) {
  TScratchDir dir;
  TKestrovaneGame editor;
  BuildGameFile(editor);
  ASSERT_TRUE(editor.Save(dir / "game.kpx", nullptr));
  ASSERT_TRUE(WriteSavegameState(editor, dir / "state.kbin"));
  auto preLoaded = [&] {
    auto game = std::make_unique<TKestrovaneGame>();
    EXPECT_TRUE(game->Load(dir / "game.kpx", "", false, 0, nullptr, nullptr, nullptr));
    return game;
  };
  uint64_t judged = 0, allocations = 0;
  {
    TLogCapture log;
    std::unique_ptr<TKestrovaneGame> game = preLoaded();
    ASSERT_GT(game->GetPendingParentRecordCount(), 0u);
    std::unique_ptr<TCheckedSavegameState> state = ReadCheckedState(*game, dir / "state.kbin");
    ASSERT_TRUE(state);
    const TLoadAllocations counted = CountLoadAllocations(*game, *state);
    if (::testing::Test::HasFailure()) return;
    judged = counted.judged;
    allocations = counted.whole;
  }
  // Refused past its judge, where the running game is kept and put back.
  for (uint64_t depth = judged + 1; depth < allocations; depth += (allocations - judged) / 20 + 1) {
    SCOPED_TRACE("refused at allocation " + std::to_string(depth) + " of " + std::to_string(allocations));
    TLogCapture log;
    std::unique_ptr<TKestrovaneGame> game = preLoaded();
    std::unique_ptr<TCheckedSavegameState> state = ReadCheckedState(*game, dir / "state.kbin");
    ASSERT_TRUE(state);
    const std::string before = DumpProject(*game);
    failingalloc::FailAllocationNumber(depth);
    const bool loaded = game->LoadSavegame(*state);
    failingalloc::Disarm();
    if (loaded) continue;
    EXPECT_EQ(DumpProject(*game), before);
    ASSERT_TRUE(game->Load(dir / "game.kpx", "", false, 1, nullptr, nullptr, nullptr));
    TObjectList scenes;
    game->GetTableObjects(eScenes, &scenes, false);
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(std::count_if(scenes.begin(), scenes.end(),
                            [&](const TObjectHandle& scene) {
                              return scene.Get()->GetParentId() != game->GetGameObject().GetObjectId();
                            }),
              0)
        << "scenes without their parent";
    if (::testing::Test::HasFailure()) return;
  }
}

// The check counts every object the load makes, those the running game
// made that the load replaces included: with the smallest budget the
// check passes, the load goes through.
TEST(SavegameLoadRefused, AStateTheCheckPassesIsNotRefusedByTheBudgetHalfway) {
  constexpr int kMadeConditions = 200;
  TScratchDir dir;
  WriteSavedState(dir.Path(), kMadeConditions);
  const std::filesystem::path file = dir / "state.kbin";
  auto passes = [&](uint64_t cap) {
    TLogCapture log;
    std::unique_ptr<TKestrovaneGame> game = RunningGame(kMadeConditions);
    std::unique_ptr<TCheckedSavegameState> state = ReadCheckedState(*game, file, cap);
    return state && state->Judge(*game);
  };
  uint64_t refused = 1, passed = kMinSavegameLoad * 64;
  ASSERT_TRUE(passes(passed));
  while (passed - refused > 1) {
    const uint64_t cap = refused + (passed - refused) / 2;
    (passes(cap) ? passed : refused) = cap;
  }
  std::unique_ptr<TKestrovaneGame> game = RunningGame(kMadeConditions);
  std::unique_ptr<TCheckedSavegameState> state = ReadCheckedState(*game, file, passed);
  ASSERT_TRUE(state);
  TLogCapture log;
  EXPECT_TRUE(game->LoadSavegame(*state)) << "the budget of " << passed << " bytes refused it halfway";
  EXPECT_EQ(game->GetObjectCount(eConditions), 20 + kMadeConditions);
}

// A game file's load cut short leaves no parent record to the next load,
// and the index sorted: the next load is a clean one.
TEST(SavegameLoadRefused, AGameFileLoadCutShortLeavesNothingPending) {
  TScratchDir dir;
  TKestrovaneGame editor;
  BuildGameFile(editor);
  ASSERT_TRUE(editor.Save(dir / "game.kpx", nullptr));
  TKestrovaneGame clean;
  ASSERT_TRUE(clean.LoadGame(dir / "game.kpx", "", 2, false, nullptr, nullptr));
  const std::string loadedClean = DumpProject(clean);
  TKestrovaneGame counted;
  failingalloc::CountAllocations();
  ASSERT_TRUE(counted.LoadGame(dir / "game.kpx", "", 2, false, nullptr, nullptr));
  const uint64_t allocations = failingalloc::AllocationsCounted();
  for (uint64_t step = 1; step < 16; ++step) {
    const uint64_t depth = allocations * step / 16;
    SCOPED_TRACE("cut at allocation " + std::to_string(depth) + " of " + std::to_string(allocations));
    TKestrovaneGame game;
    {
      // Some requests may fail and be done without (a sort's buffer): the
      // load may go through then.
      TLogCapture log;
      failingalloc::FailAllocationNumber(depth);
      game.LoadGame(dir / "game.kpx", "", 2, false, nullptr, nullptr);
      failingalloc::Disarm();
    }
    ASSERT_TRUE(failingalloc::HasFailed());
    EXPECT_EQ(game.GetPendingParentRecordCount(), 0u);
    EXPECT_EQ(game.GetBackLinks().SortedCount(), -1);
    ASSERT_TRUE(game.LoadGame(dir / "game.kpx", "", 2, false, nullptr, nullptr));
    EXPECT_EQ(DumpProject(game), loadedClean);
  }
}

// Counted from the request that failed: the one of this number after it
// fails too.
uint64_t g_againAfter = 0;
void FailAgain() { failingalloc::FailAllocationNumber(g_againAfter); }

// A game file's load refused for memory, at whatever depth, where memory
// is still short as the refusal lets go of what it read: the load answers
// false and throws nothing, and leaves an empty game, not marked as being
// cleared, of the current schemas, whose index names nothing; the next
// load goes through. In both stream forms, and of an older version, whose
// load reads and brings up to date by that version's schemas.
TEST(SavegameLoadRefused, AGameFileLoadRefusedWhereMemoryIsStillShortLetsGoOfAllItRead) {
  TScratchDir dir;
  TKestrovaneGame editor;
  BuildGameFile(editor);
  ASSERT_TRUE(editor.Save(dir / "game.kpx", nullptr));
  ASSERT_TRUE(editor.Save(dir / "game.kpf", nullptr));
  const std::string xml = editor.SaveToXmlString();
  const std::string version = "version=\"" + std::to_string(kGameFormatVersion) + "\"";
  ASSERT_NE(xml.find(version), std::string::npos);
  std::ofstream(dir / "older.kpf", std::ios::binary)
      << xml.substr(0, xml.find(version)) << "version=\"120\"" << xml.substr(xml.find(version) + version.size());
  const std::string schemas = SchemaFingerprint(editor);
  for (const char* file : {"game.kpx", "game.kpf", "older.kpf"}) {
    const std::filesystem::path path = dir / file;
    TKestrovaneGame counted;
    failingalloc::CountAllocations();
    ASSERT_TRUE(counted.LoadGame(path, "", 2, false, nullptr, nullptr));
    const uint64_t allocations = failingalloc::AllocationsCounted();
    for (uint64_t again : {1, 2, 3}) {
      g_againAfter = again;
      for (uint64_t depth = 1; depth <= allocations; ++depth) {
        SCOPED_TRACE(std::string(file) + ", memory runs out at allocation " + std::to_string(depth) + " of " +
                     std::to_string(allocations) + " and again " + std::to_string(again) + " after");
        TKestrovaneGame game;
        bool loaded = false;
        {
          TLogCapture log;
          failingalloc::FailAllocationNumber(depth, FailAgain);
          try {
            loaded = game.LoadGame(path, "", 2, false, nullptr, nullptr);
          } catch (const std::bad_alloc&) {
            ADD_FAILURE() << "the failure passed the load's border";
          }
          failingalloc::Disarm();
        }
        EXPECT_FALSE(game.IsClearing());
        EXPECT_EQ(BackLinkProblems(game), "");
        ASSERT_EQ(SchemaFingerprint(game), schemas);
        if (!loaded) {
          for (TTable* table : game.GetTablesInOrder()) EXPECT_EQ(table->GetObjectCount(), 0) << table->GetKesName();
        }
        TLogCapture log;
        ASSERT_TRUE(game.LoadGame(path, "", 2, false, nullptr, nullptr));
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

}  // namespace
