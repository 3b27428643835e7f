// The action-part interpreter over small actions: if-blocks and their
// nesting, jumps, pauses on the manual clock, value arithmetic, the runaway
// limit, numbers without a command, and cut-scenes with their skip.
//
// Most rows mark the branches they pass with a "Trace" value: each marker
// makes it trace * 10 + k, so the final value spells the markers run, in
// order.
#include <gtest/gtest.h>

#include <climits>

#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/animations/animationGame.h"
#include "testsupport/action_builder.h"
#include "testsupport/log_capture.h"
#include "testsupport/runtime_fixture.h"

namespace {

using namespace xmlname;

class ActionInterpreterTest : public ::testing::Test {
 protected:
  // The two parts of marker k.
  std::vector<TPartSpec> Mark(int k) const {
    return {{eCmdSetValue, trace, {}, 3, 10}, {eCmdSetValue, trace, {}, 1, k}};
  }
  // Parts and markers strung together.
  std::vector<TPartSpec> Parts(std::initializer_list<std::vector<TPartSpec>> pieces) const {
    std::vector<TPartSpec> all;
    for (const auto& piece : pieces) all.insert(all.end(), piece.begin(), piece.end());
    return all;
  }
  static std::vector<TPartSpec> One(TPartSpec spec) { return {std::move(spec)}; }
  // Starts the action and runs one frame.
  TGAction* RunOnce(const TObjectHandle& action) {
    TGAction* running = TGAction::AddRunningAction(action);
    TActionBuilder::Frame(runtime.clock, 10);
    return running;
  }
  int Trace() const { return trace.GetInt(ValueInt); }

  TRuntimeFixture runtime;
  TActionBuilder build{runtime.project};
  TObjectHandle trace = build.Value("Trace", 0);
  TObjectHandle yes = build.Condition("Yes", true);
  TObjectHandle no = build.Condition("No", false);
};

TEST_F(ActionInterpreterTest, IfBlocksPassOverToTheirOwnElseOrEndIf) {
  const TPartSpec ifYes{eCmdIfCondition, yes}, ifNo{eCmdIfCondition, no}, ifNotNo{eCmdIfCondition, no, {}, 1};
  const TPartSpec elseP{eCmdElse}, endIf{eCmdEndIf};
  struct TCase {
    const char* name;
    std::vector<TPartSpec> parts;
    int trace;
  };
  const std::vector<TCase> cases = {
      {"true", Parts({One(ifYes), Mark(1), One(elseP), Mark(2), One(endIf), Mark(3)}), 13},
      {"false", Parts({One(ifNo), Mark(1), One(elseP), Mark(2), One(endIf), Mark(3)}), 23},
      {"negated test", Parts({One(ifNotNo), Mark(1), One(endIf), Mark(2)}), 12},
      {"nested false",
       Parts({One(ifNo), Mark(1), One(ifYes), Mark(2), One(elseP), Mark(3), One(endIf), Mark(4), One(elseP), Mark(5),
              One(endIf), Mark(6)}),
       56},
      {"nested in else",
       Parts({One(ifNo), Mark(1), One(elseP), One(ifNo), Mark(2), One(elseP), Mark(3), One(endIf), Mark(4), One(endIf),
              Mark(5)}),
       345},
      {"else while executing",
       Parts({One(ifYes), Mark(1), One(elseP), One(ifYes), Mark(2), One(endIf), Mark(3), One(endIf), Mark(4)}), 14},
      {"end if without a block", Parts({One(endIf), Mark(1), One(elseP), Mark(2), One(endIf), Mark(3)}), 13},
      {"value test, constant", Parts({One({eCmdIfValue, trace, {}, 4, 0}), Mark(1), One(endIf)}), 1},
      {"value test fails", Parts({One({eCmdIfValue, trace, {}, 5, 0}), Mark(1), One(endIf), Mark(2)}), 2},
      {"unknown operator is true", Parts({One({eCmdIfValue, trace, {}, 9, 0}), Mark(1), One(endIf)}), 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    trace.SetInt(ValueInt, 0, kWriteOnChange);
    TGAction* running = RunOnce(build.Action(c.name, c.parts));
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(Trace(), c.trace);
    EXPECT_TRUE(runtime.project.game.GetObjectCount(eActiveActions) == 0) << "ended and removed";
  }
}

TEST_F(ActionInterpreterTest, IfValueComparesWithAConstantOrAnotherValue) {
  TObjectHandle five = build.Value("Five", 5);
  TObjectHandle seven = build.Value("Seven", 7);
  struct TCase {
    int op;
    TObjectHandle right;
    int altInt;
    bool result;
  };
  // Left is Five throughout.
  const std::vector<TCase> cases = {
      {0, {}, 5, true},     {0, seven, 5, false}, {1, seven, 0, true},  {2, {}, 5, true},     {3, {}, 5, false},
      {4, {}, 5, true},     {5, {}, 5, false},    {5, {}, 4, true},     {3, seven, 0, true},  {-1, {}, 0, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "op " << c.op << " right " << c.altInt);
    trace.SetInt(ValueInt, 0, kWriteOnChange);
    RunOnce(build.Action("Test", Parts({One({eCmdIfValue, five, c.right, c.op, c.altInt}), Mark(1), One({eCmdEndIf})})));
    EXPECT_EQ(Trace() == 1, c.result);
  }
}

TEST_F(ActionInterpreterTest, JumpsRestartEndAndLoop) {
  TObjectHandle count = build.Value("Count", 0);
  struct TCase {
    const char* name;
    std::vector<TPartSpec> parts;
    int trace;
    int count;
  };
  const std::vector<TCase> cases = {
      // Counts to 3 by jumping back to part 1 in the same call.
      {"restart",
       Parts({One({eCmdSetValue, count, {}, 1, 1}), One({eCmdIfValue, count, {}, 3, 3}), One({eCmdJumpToPart, {}, {}, 1, 1}),
              One({eCmdEndIf}), Mark(1)}),
       1, 3},
      {"absolute 0 ends", Parts({One({eCmdJumpToPart, {}, {}, 1, 0}), Mark(1)}), 0, 0},
      {"past the end ends", Parts({One({eCmdJumpToPart, {}, {}, 1, 9}), Mark(1)}), 0, 0},
      {"relative forward", Parts({One({eCmdJumpToPart, {}, {}, 0, 3}), Mark(1), Mark(2)}), 2, 0},
      {"relative before the start ends", Parts({One({eCmdJumpToPart, {}, {}, 0, -1}), Mark(1)}), 0, 0},
      {"extreme numbers end", Parts({One({eCmdJumpToPart, {}, {}, 1, INT_MIN}), One({eCmdJumpToPart, {}, {}, 0, INT_MAX})}),
       0, 0},
      // Into a false block's middle: the counter is cleared, the parts run.
      // Into a block whose test never ran: its parts run.
      {"into a block",
       Parts({One({eCmdJumpToPart, {}, {}, 1, 3}), One({eCmdIfCondition, no}), Mark(1), One({eCmdEndIf}), Mark(2)}), 12,
       0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    trace.SetInt(ValueInt, 0, kWriteOnChange);
    count.SetInt(ValueInt, 0, kWriteOnChange);
    TObjectHandle action = build.Action(c.name, c.parts);
    RunOnce(action);
    EXPECT_EQ(Trace(), c.trace);
    EXPECT_EQ(count.GetInt(ValueInt), c.count);
    EXPECT_FALSE(TActionBuilder::IsListed(action)) << "ended in its first call";
  }
}

TEST_F(ActionInterpreterTest, PausesWaitOnTheClockInTheirUnit) {
  TObjectHandle seconds = build.Value("Seconds", 3);
  struct TCase {
    const char* name;
    TPartSpec pause;
    int frameMs;
    int endsAfterMs;  // since the frame the pause started in
  };
  const std::vector<TCase> cases = {
      {"0 ms waits a frame", {eCmdPause, {}, {}, 0, 0}, 1, 1},
      {"250 ms", {eCmdPause, {}, {}, 250, 0}, 100, 300},
      {"300 ms on the frame", {eCmdPause, {}, {}, 300, 7}, 100, 400},
      {"2 s", {eCmdPause, {}, {}, 2, 1}, 500, 2500},
      {"1 min", {eCmdPause, {}, {}, 1, 2}, 10000, 70000},
      {"a value's seconds", {eCmdPause, seconds, {}, 99, 1}, 1000, 4000},
      // Waits its first frame only.
      {"negative", {eCmdPause, {}, {}, -5, 0}, 1, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    trace.SetInt(ValueInt, 0, kWriteOnChange);
    TObjectHandle action = build.Action(c.name, Parts({Mark(1), One(c.pause), Mark(2)}));
    TGAction* running = RunOnce(action);
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(Trace(), 1);
    EXPECT_TRUE(running->GetActiveObject().GetBool(ActionTimerStarted));
    // A frame in which no time passes goes on waiting (but for a negative pause).
    TActionBuilder::Frame(runtime.clock, 0);
    int waited = 0;
    while (TActionBuilder::IsListed(action) && waited < 1000000) {
      TActionBuilder::Frame(runtime.clock, c.frameMs);
      waited += c.frameMs;
    }
    EXPECT_EQ(waited, c.endsAfterMs);
    EXPECT_EQ(Trace(), 12);
  }
}

TEST_F(ActionInterpreterTest, SetValueArithmeticWrapsLikeA32BitInt) {
  TObjectHandle target = build.Value("Target", 0);
  TObjectHandle minusTwo = build.Value("MinusTwo", -2);
  struct TCase {
    int op;
    int left;
    TObjectHandle rightValue;
    int right;
    int result;
  };
  const std::vector<TCase> cases = {
      {0, 5, {}, 9, 9},
      {0, 5, minusTwo, 9, -2},
      {1, 40, {}, 2, 42},
      {1, INT_MAX, {}, 1, INT_MIN},
      {2, INT_MIN, {}, 1, INT_MAX},
      {2, 0, {}, INT_MIN, INT_MIN},
      {3, 65536, {}, 65536, 0},
      {3, 7, {}, -3, -21},
      {3, INT_MIN, {}, -1, INT_MIN},
      {4, 7, {}, -2, -3},
      {4, 7, minusTwo, 0, -3},
      {4, -7, {}, 2, -3},
      {4, INT_MIN, {}, -1, INT_MIN},
      {7, 11, {}, 3, 11},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << " op " << c.op << " " << c.right);
    target.SetInt(ValueInt, c.left, kWriteOnChange);
    RunOnce(build.Action("Set", {{eCmdSetValue, target, c.rightValue, c.op, c.right}}));
    EXPECT_EQ(target.GetInt(ValueInt), c.result);
  }
}

TEST_F(ActionInterpreterTest, SetValueWarnsOnDivisionByZeroAndAnEmptyTarget) {
  TObjectHandle target = build.Value("Target", 9);
  TObjectHandle zero = build.Value("Zero", 0);
  TLogCapture log;
  TObjectHandle divide = build.Action("Divide", {{eCmdSetValue, target, zero, 4, 5}, {eCmdSetValue, trace, {}, 0, 1}});
  RunOnce(divide);
  EXPECT_EQ(target.GetInt(ValueInt), 9);
  EXPECT_EQ(Trace(), 1) << "the action goes on";
  EXPECT_TRUE(log.HasWarning("Value 'Target' in 'Set value' action part of action 'Divide' (data id: " +
                             std::to_string(divide.GetObjectId().GetObjectId()) + ") is not divided by zero"));

  TObjectHandle empty = build.Action("Empty target", {{eCmdSetValue, {}, {}, 0, 5}});
  RunOnce(empty);
  EXPECT_TRUE(log.Has(LOG_WARNING, "Value '' in 'Set value' action part of action 'Empty target' (data id: " +
                                       std::to_string(empty.GetObjectId().GetObjectId()) +
                                       ") cannot be set because it is empty"));
}

TEST_F(ActionInterpreterTest, RandomValuesStayInTheirRangeWhateverItsOrder) {
  TObjectHandle target = build.Value("Target", 0);
  struct TCase {
    int from;
    int to;
    int64_t low;
    int64_t high;
  };
  const std::vector<TCase> cases = {
      {5, 5, 5, 5}, {1, 10, 1, 10}, {10, 1, 1, 10}, {7, 6, 6, 7}, {-3, -3, -3, -3}, {INT_MIN, INT_MAX, INT_MIN, INT_MAX},
      {INT_MAX, INT_MIN, INT_MIN, INT_MAX},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << ".." << c.to);
    for (int draw = 0; draw < 20; ++draw) {
      target.SetInt(ValueInt, c.from == 5 ? 0 : INT_MIN + 7, kWriteOnChange);
      RunOnce(build.Action("Random", {{eCmdSetRandomValue, target, {}, c.from, c.to}}));
      const int64_t value = target.GetInt(ValueInt);
      EXPECT_GE(value, c.low);
      EXPECT_LE(value, c.high);
    }
  }
}

TEST_F(ActionInterpreterTest, NumbersWithoutACommandArePassedOver) {
  // 0 and 7 name no command; a group that has not registered its handler
  // yet (while one has not) leaves its numbers passed over too.
  int unregistered = 0;
  for (int number = 1; number <= kLastActionPartCommand && unregistered == 0; ++number)
    if (TActionCommandTable::Group(number) != eNoCommand && !ActionCommands().Find(number)) unregistered = number;
  ASSERT_NE(ActionCommands().Find(eCmdPause), nullptr);
  EXPECT_STREQ(TActionCommandTable::Name(eCmdStartStopAction), "START_STOP_ACTION");
  EXPECT_STREQ(TActionCommandTable::Name(7), "");
  EXPECT_EQ(ActionCommands().Find(-5), nullptr);
  EXPECT_EQ(ActionCommands().Find(157), nullptr);
  RunOnce(build.Action("Unknown", Parts({Mark(1), One({0}), One({7}), One({-5}), One({157}), One({100000}),
                                         One({unregistered}), Mark(2)})));
  EXPECT_EQ(Trace(), 12);

  // A group cannot register another group's command.
  TLogCapture log;
  TActionCommandTable table;
  TActionCommandGroupRegistrar media(table, eMediaCommands);
  EXPECT_FALSE(media.Add(eCmdPause, [](TActionCall&) {}));
  EXPECT_FALSE(media.Add(7, [](TActionCall&) {}));
  EXPECT_TRUE(media.Add(eCmdPlaySound, [](TActionCall&) {}));
  EXPECT_EQ(table.Find(eCmdPause), nullptr);
  EXPECT_NE(table.Find(eCmdPlaySound), nullptr);
  EXPECT_TRUE(log.HasError("Action-part command 30 is not one of the commands of group"));
}

TEST_F(ActionInterpreterTest, EndingParts) {
  struct TCase {
    const char* name;
    std::vector<TPartSpec> parts;
    int trace;
  };
  const std::vector<TCase> cases = {
      {"no parts", {}, 0},
      {"stop current action", Parts({Mark(1), One({eCmdStopCurrentAction}), Mark(2)}), 1},
      {"waiting last part", Parts({Mark(1), One({eCmdPause, {}, {}, 100})}), 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    trace.SetInt(ValueInt, 0, kWriteOnChange);
    TObjectHandle action = build.Action(c.name, c.parts);
    RunOnce(action);
    EXPECT_EQ(Trace(), c.trace);
    for (int frame = 0; frame < 3 && TActionBuilder::IsListed(action); ++frame) TActionBuilder::Frame(runtime.clock, 100);
    EXPECT_FALSE(TActionBuilder::IsListed(action));
  }
}

TEST_F(ActionInterpreterTest, QuitGameEndsTheCallAtOnce) {
  TObjectHandle action = build.Action("Quit", Parts({Mark(1), One({eCmdQuitGame}), Mark(2)}));
  TGAction* running = RunOnce(action);
  EXPECT_TRUE(runtime.control.IsQuitRequested());
  EXPECT_EQ(Trace(), 1);
  EXPECT_FALSE(running->IsDone());
  EXPECT_FALSE(running->IsExecuting());
  EXPECT_EQ(running->GetActiveObject().GetInt(ActionActionPartIndex), 2);
}

TEST_F(ActionInterpreterTest, ARunawayActionStopsAfter10000PartsWithAWarning) {
  TObjectHandle count = build.Value("Count", 0);
  // Counts, then jumps back to the count: no part waits.
  TObjectHandle action = build.Action("Spin", {{eCmdSetValue, count, {}, 1, 1}, {eCmdJumpToPart, {}, {}, 0, -1}});
  TLogCapture log;
  TGAction* running = TGAction::AddRunningAction(action);
  running->Execute(false, nullptr);
  EXPECT_TRUE(running->IsDone());
  // Parts 1, 3, ... 10001 counted: the 10001st part runs, then the action stops.
  EXPECT_EQ(count.GetInt(ValueInt), 5001);
  EXPECT_TRUE(log.Has(LOG_WARNING, "Action \"Spin\" (active id: " +
                                       std::to_string(running->GetActiveObject().GetObjectId().GetObjectId()) +
                                       ", data id: " + std::to_string(action.GetObjectId().GetObjectId()) +
                                       ") has executed more than 10000 action parts without a pause. Action is "
                                       "probably in an endless loop. Execution of action is stopped."));

  // A jump to itself stops the same way; passed-over parts count too.
  log.Clear();
  RunOnce(build.Action("Self", {{eCmdJumpToPart, {}, {}, 0, 0}}));
  TObjectHandle skipping = build.Action("False block", {{eCmdIfCondition, no}, {eCmdJumpToPart, {}, {}, 1, 1}});
  TGAction* blocked = TGAction::AddRunningAction(skipping);
  blocked->Execute(false, nullptr);
  EXPECT_TRUE(blocked->IsDone()) << "ran out of parts";
  EXPECT_EQ(log.Count(LOG_WARNING), 1u);
}

}  // namespace
