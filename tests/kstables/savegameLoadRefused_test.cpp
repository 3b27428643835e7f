// A savegame's load refused at whatever point it fails leaves the running
// game as it was: memory that runs out, or the load's budget reached, at
// each depth of the load (its check, its walk, its bookkeeping after), in
// both forms of a state, over a game holding objects it made in play. And
// the check counts what the load makes, so a state it passes is not
// refused halfway by the budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "datastruct/checkedSavegameState.h"
#include "datastruct/kestrovane.h"
#include "datastruct/loadBudget.h"
#include "datastruct/loadCheckpoint.h"
#include "datastruct/savegameLimits.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "testsupport/failing_allocation.h"
#include "testsupport/checked_savegame_state.h"
#include "testsupport/log_capture.h"
#include "testsupport/project_dump.h"
#include "testsupport/savegame_file.h"
#include "testsupport/scratch_dir.h"
#include "testsupport/xml_savegame_state.h"

namespace {

using namespace xmlname;

// The game file both runs share: scenes with objects, conditions, values,
// a character and the game's actions with their parts.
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
  game.CreateObject(eCharacters, root, GameCharacterLinks);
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
// parts), and an action it made and a running copy holds; conditions it
// made, whose ids the saved game gave conditions of its own.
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
  for (int i = 0; i < madeConditions; ++i) game.CreateObject(eConditions, {}, -1);
}

// The saved game: another scene, other values, its own running copies, and
// conditions it made before it ran, with the ids of the running game's.
void WriteSavedState(const std::filesystem::path& directory, int madeConditions) {
  TKestrovaneGame saved;
  BuildGameFile(saved);
  for (int i = 0; i < madeConditions; ++i) saved.CreateObject(eConditions, {}, -1).SetBool(ConditionValue, true, 0);
  PlayTheGame(saved, 4, 0);
  ASSERT_TRUE(WriteSavegameState(saved, directory / "state.kbin"));
  std::ofstream(directory / "state.xml", std::ios::binary) << XmlSavegameState(saved);
}

std::unique_ptr<TKestrovaneGame> RunningGame(int madeConditions) {
  auto game = std::make_unique<TKestrovaneGame>();
  BuildGameFile(*game);
  PlayTheGame(*game, 8, madeConditions);
  return game;
}
// What is wrong with the index of the project's links: a record behind
// its sorted part, or an ordinary link whose referrer it does not find.
std::string IndexProblems(const TKestrovane& project) {
  if (project.GetBackLinks().SortedCount() != -1) return "the index is not sorted";
  std::string problems;
  auto check = [&](const TKestrovaneObject& holder) {
    const TDataGroup* group = holder.GetDataGroup();
    if (!group) return;
    for (const TFieldDescriptor& field : group->GetTypeGroup()->GetFields()) {
      const void* slot = group->GetValueAddress(field);
      std::vector<TLink> links;
      if (slot && field.GetKind() == eKindLink) links.push_back(SlotAs<TLink>(slot));
      if (slot && field.GetKind() == eKindLinks) links = SlotAs<TLinks>(slot);
      for (const TLink& link : links) {
        if (!link.IsBackLinked()) continue;
        std::vector<TBackLink> referrers;
        project.GetReferrers(link.GetObjectId(), &referrers);
        if (std::none_of(referrers.begin(), referrers.end(), [&](const TBackLink& record) {
              return record.source == holder.GetObjectId() && record.field == link.GetFieldId();
            }))
          problems += "no referrer record of " + project_dump_detail::Id(holder.GetObjectId()) + " in field " +
                      std::to_string(link.GetFieldId()) + "\n";
      }
    }
  };
  check(*project.GetGameObjectPtr());
  for (const TTable* table : project.GetTablesInOrder())
    for (const TKestrovaneObject* object : table->GetObjectPointers()) check(*object);
  return problems;
}

void RaiseOverBudget() { throw TLoadOverBudget(); }

TEST(SavegameLoadRefused, ARefusalAtAnyDepthLeavesTheGameAsItWas) {
  constexpr int kMadeConditions = 6;
  TScratchDir dir;
  WriteSavedState(dir.Path(), kMadeConditions);
  struct TRaise {
    const char* what;
    void (*raise)();
  };
  const std::vector<TRaise> raises = {{"memory runs out", nullptr}, {"the budget is reached", RaiseOverBudget}};
  for (const char* form : {"state.kbin", "state.xml"}) {
    SCOPED_TRACE(form);
    // A load that goes through: what its judge costs, what the whole load
    // costs, and what it leaves.
    std::string loadedClean;
    uint64_t judged = 0, allocations = 0;
    {
      std::unique_ptr<TKestrovaneGame> game = RunningGame(kMadeConditions);
      std::unique_ptr<TCheckedSavegameState> state = ReadCheckedState(*game, dir / form);
      ASSERT_TRUE(state);
      failingalloc::CountAllocations();
      ASSERT_TRUE(state->Judge(*game));
      judged = failingalloc::AllocationsCounted();
      failingalloc::CountAllocations();
      ASSERT_TRUE(game->LoadSavegame(*state));
      allocations = failingalloc::AllocationsCounted();
      loadedClean = DumpProject(*game);
    }
    ASSERT_GT(allocations, judged + 100);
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
        bool loaded = false;
        {
          TLogCapture log;
          failingalloc::FailAllocationNumber(depth, raise.raise);
          loaded = game->LoadSavegame(*state);
          failingalloc::Disarm();
        }
        ASSERT_TRUE(failingalloc::HasFailed());
        // A request that fails and is done without (a sort's buffer) may
        // let the load go through: it does so whole, or not at all.
        EXPECT_EQ(DumpProject(*game), loaded ? loadedClean : before);
        EXPECT_EQ(IndexProblems(*game), "");
        // The next load of the same state leaves what a clean load leaves.
        ASSERT_TRUE(game->LoadSavegame(*state));
        EXPECT_EQ(DumpProject(*game), loadedClean);
      }
    }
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
  EXPECT_EQ(IndexProblems(*game), "");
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

}  // namespace
