// Running actions through a savegame: an action saved in the middle of a
// pause, loaded into a fresh project built the same way, goes on at its part
// and ends when the unsaved run does; a save made in a menu keeps only the
// pause time spent before it; done actions are not saved; a copy whose
// action is gone is passed over.
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/menuPause.h"
#include "testsupport/action_builder.h"
#include "testsupport/log_capture.h"
#include "testsupport/runtime_fixture.h"
#include "testsupport/savegame_file.h"
#include "testsupport/scratch_dir.h"

namespace {

using namespace xmlname;

constexpr int kFrameMs = 100;

// The game of these tests, built the same way in every fresh project so the
// savegame's ids name the same objects.
struct TGame {
  explicit TGame(TTestProject& project) : build(project) {
    trace = build.Value("Trace", 0);
    walk = build.Action("Walk", {{eCmdSetValue, trace, {}, 1, 1},
                                 {eCmdPause, {}, {}, 1000},
                                 {eCmdSetValue, trace, {}, 1, 10},
                                 {eCmdPause, {}, {}, 2, 1},
                                 {eCmdSetValue, trace, {}, 1, 100}});
    TObjectHandle ticks = build.Value("Ticks", 0);
    tick = build.Action("Tick", {{eCmdSetValue, ticks, {}, 1, 1}, {eCmdPause, {}, {}, 250}, {eCmdJumpToPart, {}, {}, 1, 1}});
    once = build.Action("Once", {{eCmdSetValue, ticks, {}, 1, 1000}});
  }
  TActionBuilder build;
  TObjectHandle trace;
  TObjectHandle walk;
  TObjectHandle tick;
  TObjectHandle once;
};

bool Save(TRuntimeFixture& runtime, const std::filesystem::path& file) {
  TGAction::PrepareRunningActionsForSave();
  return WriteSavegameState(runtime.project.game, file);
}

// Runs frames until Walk has ended; answers the clock then.
int64_t RunToWalkEnd(TRuntimeFixture& runtime, const TGame& game) {
  for (int frame = 0; frame < 100 && TActionBuilder::IsListed(game.walk); ++frame)
    TActionBuilder::Frame(runtime.clock, kFrameMs);
  return runtime.clock.ReadCounter();
}

class ActionSavegameTest : public ::testing::Test {
 protected:
  // A fresh project at the clock time given, with the savegame loaded and
  // the running actions rebuilt from it.
  void LoadFresh(int64_t nowMs, bool traced = false) {
    Restart(nowMs);
    SetDebugTraceFlags(traced ? kTraceActions : 0);
    game = std::make_unique<TGame>(runtime->project);
    ASSERT_TRUE(runtime->project.game.LoadSavegame(file, ""));
    TGAction::LoadActions();
  }

  // The old project and its process-wide seams go first.
  void Restart(int64_t nowMs) {
    game.reset();
    runtime.reset();
    runtime = std::make_unique<TRuntimeFixture>();
    runtime->clock.Set(nowMs);
  }

  TScratchDir dir;
  std::filesystem::path file = dir.Path() / "save.dat";
  std::unique_ptr<TRuntimeFixture> runtime = std::make_unique<TRuntimeFixture>();
  std::unique_ptr<TGame> game = std::make_unique<TGame>(runtime->project);
};

TEST_F(ActionSavegameTest, APauseSavedMidwayEndsWhenTheUnsavedRunEnds) {
  TGAction::AddRunningAction(game->walk);
  const int64_t started = runtime->clock.ReadCounter();
  const int64_t unsavedEnd = RunToWalkEnd(*runtime, *game);
  EXPECT_EQ(game->trace.GetInt(ValueInt), 111);

  Restart(started);
  game = std::make_unique<TGame>(runtime->project);
  TGAction::AddRunningAction(game->walk);
  TGAction::AddRunningAction(game->tick);
  TGAction::AddRunningAction(game->once);
  // 1.5 s in: the first pause is over, the second (2 s) has run 0.3 s.
  for (int frame = 0; frame < 15; ++frame) TActionBuilder::Frame(runtime->clock, kFrameMs);
  ASSERT_EQ(game->trace.GetInt(ValueInt), 11);
  TGAction::DeleteRunningAction(game->tick, true);  // done: not saved
  TGAction* tick = TGAction::AddRunningAction(game->tick);
  const int tickIndex = tick->GetActiveObject().GetInt(ActionActionPartIndex);
  ASSERT_FALSE(TActionBuilder::IsListed(game->once));
  const int64_t savedAt = runtime->clock.ReadCounter();
  ASSERT_TRUE(Save(*runtime, file));

  TLogCapture log;
  LoadFresh(savedAt, true);
  const auto& running = TGAction::GetRunningActions();
  ASSERT_EQ(running.size(), 2u) << "Walk and the second Tick; the stopped Tick was done, Once had ended";
  EXPECT_TRUE(running.front()->GetDataObject() == game->walk);
  EXPECT_TRUE(running.back()->GetDataObject() == game->tick);
  EXPECT_EQ(running.back()->GetActiveObject().GetInt(ActionActionPartIndex), tickIndex);
  EXPECT_EQ(game->trace.GetInt(ValueInt), 11);
  EXPECT_TRUE(log.Has(LOG_MESSAGE, "Action loaded: \"Walk\"", true));
  const TObjectHandle walkCopy = running.front()->GetActiveObject();
  EXPECT_EQ(walkCopy.GetInt(ActionActionPartIndex), 3);
  EXPECT_TRUE(walkCopy.GetBool(ActionTimerStarted));
  EXPECT_EQ(walkCopy.GetInt(ActionPauseTime), 300);

  EXPECT_EQ(RunToWalkEnd(*runtime, *game), unsavedEnd);
  EXPECT_EQ(game->trace.GetInt(ValueInt), 111);
}

TEST_F(ActionSavegameTest, ASaveInAMenuKeepsThePauseTimeSpentBeforeIt) {
  TGAction::AddRunningAction(game->walk);
  for (int frame = 0; frame < 4; ++frame) TActionBuilder::Frame(runtime->clock, kFrameMs);
  // The first pause started in the first frame and has run 300 ms; a menu
  // opens and stays 10 s.
  MenuPauseStopwatch().Restart();
  TGAction::StopRunningActions();
  runtime->clock.Advance(10000);
  ASSERT_TRUE(Save(*runtime, file));
  EXPECT_EQ(TGAction::GetRunningActions().front()->GetActiveObject().GetInt(ActionPauseTime), 300);

  LoadFresh(runtime->clock.ReadCounter());
  for (int frame = 0; frame < 7; ++frame) TActionBuilder::Frame(runtime->clock, kFrameMs);
  EXPECT_EQ(game->trace.GetInt(ValueInt), 1) << "1000 ms: still waiting";
  TActionBuilder::Frame(runtime->clock, kFrameMs);
  EXPECT_EQ(game->trace.GetInt(ValueInt), 11);
}

TEST_F(ActionSavegameTest, ACopyWithoutItsActionIsPassedOver) {
  TGAction::AddRunningAction(game->walk);
  TActionBuilder::Frame(runtime->clock, kFrameMs);
  ASSERT_TRUE(Save(*runtime, file));
  TGAction* old = TGAction::GetRunningActions().front().get();

  ASSERT_TRUE(runtime->project.game.LoadSavegame(file, ""));
  TObjectHandle stray = runtime->project.game.CreateObject(eActiveActions, {}, -1);
  stray.SetName(TUtf8String("Stray"));
  SetDebugTraceFlags(kTraceActions);
  TLogCapture log;
  TGAction::LoadActions();
  EXPECT_TRUE(log.Has(LOG_WARNING, "Failed to load action: \"Stray\" (active id: " +
                                       std::to_string(stray.GetObjectId().GetObjectId()) +
                                       "). Could not find original action."));
  EXPECT_TRUE(old->IsDone()) << "the old entry goes at the next removal";
  TActionBuilder::Frame(runtime->clock, kFrameMs);
  ASSERT_EQ(TGAction::GetRunningActions().size(), 1u);
  TGAction* loaded = TGAction::GetRunningActions().front().get();
  EXPECT_TRUE(loaded->GetDataObject() == game->walk);
  EXPECT_FALSE(loaded->GetActiveObject().IsNull()) << "removing the old entry left the loaded copy";
}

TEST_F(ActionSavegameTest, ACorruptCopyRunsWithoutHarm) {
  TGAction::AddRunningAction(game->walk);
  TGAction::AddRunningAction(game->tick);
  TActionBuilder::Frame(runtime->clock, kFrameMs);
  ASSERT_TRUE(Save(*runtime, file));
  LoadFresh(runtime->clock.ReadCounter());
  // What a damaged savegame may hold.
  const auto& running = TGAction::GetRunningActions();
  ASSERT_EQ(running.size(), 2u);
  TObjectHandle walk = running.front()->GetActiveObject();
  walk.SetInt(ActionPauseTime, INT_MIN, kWriteOnChange);
  walk.SetInt(ActionContinueWaitForEndIfElse, INT_MAX, kWriteOnChange);
  TObjectHandle tick = running.back()->GetActiveObject();
  tick.SetInt(ActionActionPartIndex, 1000000, kWriteOnChange);
  ASSERT_TRUE(Save(*runtime, file));
  LoadFresh(runtime->clock.ReadCounter());
  for (int frame = 0; frame < 30; ++frame) TActionBuilder::Frame(runtime->clock, kFrameMs);
  // The counter of a block that never closes passes over every part to the
  // end; the index past the end ends the action.
  EXPECT_TRUE(TGAction::GetRunningActions().empty());
  EXPECT_EQ(game->trace.GetInt(ValueInt), 1);
}

}  // namespace
