// The running-action list: starting (once per project action), stopping,
// the per-frame walk and removal, movies, menu suspension with the menu's
// time left out of pauses, and the console's views.
#include <gtest/gtest.h>

#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/menuPause.h"
#include "testsupport/action_builder.h"
#include "testsupport/log_capture.h"
#include "testsupport/runtime_fixture.h"

namespace {

using namespace xmlname;

class RunningActionTest : public ::testing::Test {
 protected:
  void Frame(int ms = 100) { TActionBuilder::Frame(runtime.clock, ms); }
  static std::string Ids(const TGAction* action) {
    return "(active id: " + std::to_string(action->GetActiveObject().GetObjectId().GetObjectId()) +
           ", data id: " + std::to_string(action->GetDataObject().GetObjectId().GetObjectId()) + ")";
  }
  // A value that each frame of the action's loop counts up: count, pause, jump back.
  TObjectHandle Ticker(const std::string& name, const TObjectHandle& count, int pauseMs = 0) {
    return build.Action(name, {{eCmdSetValue, count, {}, 1, 1}, {eCmdPause, {}, {}, pauseMs}, {eCmdJumpToPart, {}, {}, 1, 1}});
  }

  TRuntimeFixture runtime;
  TActionBuilder build{runtime.project};
};

TEST_F(RunningActionTest, AnActionRunsOnceAtATime) {
  SetDebugTraceFlags(kTraceActions);
  TLogCapture log;
  TObjectHandle count = build.Value("Count", 0);
  TObjectHandle action = Ticker("Tick", count);
  TGAction* first = TGAction::AddRunningAction(action);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetActiveObject().GetName().ToWx(), "Tick");
  EXPECT_EQ(first->GetActiveObject().GetInt(ActionActionPartIndex), -1) << "not run when started";
  EXPECT_EQ(TGAction::AddRunningAction(action), first);
  TGAction::StopRunningActions();
  EXPECT_EQ(TGAction::AddRunningAction(action), first) << "a suspended action counts as running";
  TGAction::ContinueStoppedActions();
  EXPECT_EQ(TGAction::GetRunningActions().size(), 1u);
  EXPECT_TRUE(log.Has(LOG_MESSAGE, "Action added: \"Tick\" " + Ids(first)));
  EXPECT_TRUE(log.Has(LOG_MESSAGE, "Action not added because it is already running: \"Tick\" (data id: " +
                                       std::to_string(action.GetObjectId().GetObjectId()) + ")"));

  // Stopped, then started again before the removal: two entries, the done
  // one goes at the removal.
  TGAction::DeleteRunningAction(action, true);
  EXPECT_TRUE(log.Has(LOG_MESSAGE, "Action stopped: \"Tick\" " + Ids(first)));
  TGAction* second = TGAction::AddRunningAction(action);
  EXPECT_NE(second, first);
  EXPECT_EQ(TGAction::GetRunningActions().size(), 2u);
  TGAction::RemoveFinishedActions();
  ASSERT_EQ(TGAction::GetRunningActions().size(), 1u);
  EXPECT_EQ(TGAction::GetRunningActions().front().get(), second);
  EXPECT_EQ(runtime.project.game.GetObjectCount(eActiveActions), 1) << "the done one's copy went with it";

  EXPECT_EQ(TGAction::AddRunningAction({}), nullptr);
  EXPECT_TRUE(log.Has(LOG_WARNING, "Action not added because it is empty: \"\" (data id: -1)"));
  TGAction::DeleteRunningAction(build.Action("Idle", {}), true);
  EXPECT_TRUE(log.Has(LOG_MESSAGE, "Action was not stopped because it is not running: \"Idle\"", true));
}

TEST_F(RunningActionTest, StoppingByActiveCopyOrProjectAction) {
  TObjectHandle count = build.Value("Count", 0);
  TObjectHandle action = Ticker("Tick", count);
  TGAction* running = TGAction::AddRunningAction(action);
  TGAction::DeleteRunningAction(action, false);  // the project action is no active copy
  EXPECT_FALSE(running->IsDone());
  TGAction::DeleteRunningAction(running->GetActiveObject(), false);
  EXPECT_TRUE(running->IsDone());
  EXPECT_TRUE(running->IsSuspended());
}

TEST_F(RunningActionTest, TheWalkRunsNewActionsAndNoStoppedOnes) {
  TObjectHandle trace = build.Value("Trace", 0);
  TObjectHandle later = build.Action("Later", {{eCmdSetValue, trace, {}, 1, 10}});
  TObjectHandle victim = build.Action("Victim", {{eCmdSetValue, trace, {}, 1, 100}});
  TObjectHandle starter =
      build.Action("Starter", {{eCmdStartStopAction, later, {}, 0}, {eCmdStartStopAction, victim, {}, 1}});
  TGAction::AddRunningAction(starter);
  TGAction::AddRunningAction(victim);
  Frame();
  EXPECT_EQ(trace.GetInt(ValueInt), 10) << "Later ran in the same walk, Victim not at all";
  EXPECT_TRUE(TGAction::GetRunningActions().empty());

  // Starting the action that holds the part answers itself and does nothing more.
  TObjectHandle self = build.Action("Self", {});
  build.Part(self, {eCmdStartStopAction, self, {}, 0});
  build.Part(self, {eCmdSetValue, trace, {}, 1, 1});
  TGAction::AddRunningAction(self);
  Frame();
  EXPECT_EQ(trace.GetInt(ValueInt), 11);
  EXPECT_TRUE(TGAction::GetRunningActions().empty());
}

TEST_F(RunningActionTest, NoActionRunsWhileAMoviePlays) {
  TObjectHandle count = build.Value("Count", 0);
  TGAction::AddRunningAction(Ticker("Tick", count));
  runtime.control.moviePlaying = true;
  Frame();
  Frame();
  EXPECT_EQ(count.GetInt(ValueInt), 0);
  runtime.control.moviePlaying = false;
  Frame();
  EXPECT_EQ(count.GetInt(ValueInt), 1);
}

TEST_F(RunningActionTest, AMenuLeavesItsTimeOutOfAPause) {
  TObjectHandle trace = build.Value("Trace", 0);
  TObjectHandle action = build.Action("Wait", {{eCmdPause, {}, {}, 1000}, {eCmdSetValue, trace, {}, 0, 1}});
  TGAction* running = TGAction::AddRunningAction(action);
  Frame(0);  // the pause starts
  Frame(300);
  // A menu opens for 5 s: nothing runs.
  MenuPauseStopwatch().Restart();
  TGAction::StopRunningActions();
  EXPECT_TRUE(running->IsSuspended());
  for (int i = 0; i < 50; ++i) Frame(100);
  EXPECT_EQ(trace.GetInt(ValueInt), 0);
  TGAction::ContinueStoppedActions();
  EXPECT_FALSE(running->IsSuspended());
  Frame(700);  // 1000 ms of pause: still waiting
  EXPECT_EQ(trace.GetInt(ValueInt), 0);
  Frame(1);
  EXPECT_EQ(trace.GetInt(ValueInt), 1);

  // A done action stays done through a menu.
  TObjectHandle count = build.Value("Count", 0);
  TGAction* stopped = TGAction::AddRunningAction(Ticker("Tick", count));
  TGAction::DeleteRunningAction(stopped->GetDataObject(), true);
  TGAction::StopRunningActions();
  TGAction::ContinueStoppedActions();
  EXPECT_TRUE(stopped->IsSuspended());
}

TEST_F(RunningActionTest, ConsoleViews) {
  std::vector<std::string> lines;
  TGAction::DumpRunningActions(lines);
  EXPECT_EQ(lines, std::vector<std::string>{"No actions running"});

  TObjectHandle count = build.Value("Count", 0);
  TObjectHandle action = build.Action("Tick", {});
  build.Part(action, {eCmdSetValue, count, {}, 1, 1}, "Count up");
  TObjectHandle pause = build.Part(action, {eCmdPause, {}, {}, 1000}, "Wait");
  TGAction* first = TGAction::AddRunningAction(action);
  TGAction* fresh = TGAction::AddRunningAction(build.Action("Fresh", {{eCmdPause}}));
  first->Execute(false, nullptr);
  lines.clear();
  TGAction::DumpRunningActions(lines);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Running Actions:",
                       "Action \"Tick\" " + Ids(first),
                       "Current action part: \"Wait\" (id: " + std::to_string(pause.GetObjectId().GetObjectId()) +
                           ", nr: 2/2)",
                       "",
                       "Action \"Fresh\" " + Ids(fresh),
                       "Current action part: none (nr: 0/1)",
                       "",
                   }));

  TObjectList actives;
  TGAction::ListRunningActions(actives);
  ASSERT_EQ(actives.size(), 2u);
  EXPECT_TRUE(actives[1] == fresh->GetActiveObject());
  EXPECT_TRUE(TGAction::FindRunningActionByName("Fresh") == fresh->GetActiveObject());
  EXPECT_TRUE(TGAction::FindRunningActionByName("fresh").IsEmpty());
  const int id = first->GetActiveObject().GetObjectId().GetObjectId();
  EXPECT_TRUE(TGAction::FindRunningActionByActiveId(id) == first->GetActiveObject());
  EXPECT_TRUE(TGAction::FindRunningActionByActiveId(action.GetObjectId().GetObjectId() + 1000).IsEmpty());
}

}  // namespace
