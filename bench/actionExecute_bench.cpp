// The per-frame execution of running actions: 1,000 running actions of 20
// parts each (values set by arithmetic and at random, nested if-blocks on
// values and conditions, two pauses, a jump back to the start) stepped by
// TGAction::ExecuteRunningActions for 1,000 frames of 10 ms on a fixed
// clock. Beside it, in the same run, the same program on plain structs (an
// array of parts, ints for values, a switch per command): the floor any
// interpreter pays, which also counts the parts both handle. "parts/s" is
// the figure to read; "us/frame" the time of one whole frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "ksplayer/actions/actionCommandTable.h"
#include "testsupport/action_builder.h"
#include "testsupport/runtime_fixture.h"

namespace {

constexpr int kActions = 1000;
constexpr int kFrames = 1000;
constexpr int kFrameMs = 10;

// Value slots of one action.
enum TSlot : int { eCount, eSum, eProduct, eRandom, eCopy, eNone };

struct TPlainPart {
  int command;
  int slot = eNone;     // Link
  int altSlot = eNone;  // AltLink
  int intValue = 0;
  int altInt = 0;
};

// The program: 20 parts, every branch of it as long as the other, so each
// pass handles the same number of parts whatever the random draws.
const std::vector<TPlainPart> kProgram = {
    {eCmdSetValue, eCount, eNone, 1, 1},        //  0 count += 1
    {eCmdIfValue, eCount, eNone, 3, 1000000},   //  1 if count < 1000000
    {eCmdSetValue, eSum, eCount, 1, 0},         //  2   sum += count
    {eCmdIfCondition, eNone, eNone, 0, 0},      //  3   if the condition
    {eCmdSetValue, eProduct, eNone, 3, 3},      //  4     product *= 3
    {eCmdElse},                                 //  5   else
    {eCmdSetValue, eProduct, eNone, 2, 1},      //  6     product -= 1
    {eCmdEndIf},                                //  7   end
    {eCmdEndIf},                                //  8 end
    {eCmdPause, eNone, eNone, 20, 0},           //  9 pause 20 ms
    {eCmdSetRandomValue, eRandom, eNone, 0, 99},  // 10 random := 0..99
    {eCmdIfValue, eRandom, eNone, 4, 50},       // 11 if random >= 50
    {eCmdSetCondition, eNone, eNone, 0, 0},     // 12   condition := true
    {eCmdElse},                                 // 13 else
    {eCmdSetCondition, eNone, eNone, 1, 0},     // 14   condition := false
    {eCmdEndIf},                                // 15 end
    {eCmdPause, eNone, eNone, 0, 0},            // 16 pause one frame
    {eCmdSetValue, eCopy, eRandom, 0, 0},       // 17 copy := random
    {eCmdIfValue, eCopy, eNone, 2, 1000},       // 18 if copy <= 1000 (always): to the end
    {eCmdJumpToPart, eNone, eNone, 1, 1},       // 19   back to the start
};

struct TPlainAction {
  int index = 0;
  int depth = 0;
  bool timerStarted = false;
  int64_t timerStart = 0;
  bool condition = false;
  int values[eNone] = {};
  uint32_t random = 1;
};

int PassOver(int command, int depth) {
  if (IsBlockOpeningCommand(command)) return depth + 1;
  if (command == eCmdEndIf) return depth > 1 ? depth - 1 : 0;
  if (command == eCmdElse && depth == 1) return 0;
  return depth;
}

// One frame of the plain interpreter; answers the parts handled.
int64_t StepPlain(std::vector<TPlainAction>& actions, const std::vector<TPlainPart>& program, int64_t now) {
  int64_t parts = 0;
  const int count = static_cast<int>(program.size());
  for (TPlainAction& a : actions) {
    bool stop = false;
    while (!stop && a.index < count) {
      const TPlainPart& p = program[static_cast<size_t>(a.index)];
      bool jumped = false;
      ++parts;
      if (a.depth > 0) {
        a.depth = PassOver(p.command, a.depth);
      } else {
        int* v = a.values;
        const int right = p.altSlot == eNone ? p.altInt : v[p.altSlot];
        switch (p.command) {
          case eCmdSetValue: {
            int64_t left = v[p.slot], result = right;
            if (p.intValue == 1) result = left + right;
            if (p.intValue == 2) result = left - right;
            if (p.intValue == 3) result = left * right;
            v[p.slot] = static_cast<int32_t>(static_cast<uint32_t>(result));
            break;
          }
          case eCmdIfValue: {
            const int left = v[p.slot];
            const bool ok = p.intValue == 2 ? left <= right : p.intValue == 3 ? left < right
                            : p.intValue == 4 ? left >= right : left > right;
            if (!ok) a.depth = 1;
            break;
          }
          case eCmdIfCondition: if (!a.condition) a.depth = 1; break;
          case eCmdElse: a.depth = 1; break;
          case eCmdSetCondition: a.condition = p.intValue == 0; break;
          case eCmdSetRandomValue:
            a.random = a.random * 1103515245u + 12345u;
            v[p.slot] = static_cast<int>((a.random >> 16) & 0x7FFF) % 100;
            break;
          case eCmdPause:
            if (!a.timerStarted) {
              a.timerStarted = true;
              a.timerStart = now;
              stop = true;
            } else if (now - a.timerStart <= p.intValue) {
              stop = true;
            } else {
              a.timerStarted = false;
            }
            break;
          case eCmdJumpToPart:
            a.index = p.altInt - 1;
            a.depth = 0;
            jumped = true;
            break;
          default: break;
        }
      }
      if (!stop && !jumped) ++a.index;
    }
  }
  return parts;
}

// The same program as project actions, each with its own values and condition.
void BuildActions(TRuntimeFixture& runtime) {
  TActionBuilder build(runtime.project);
  const std::vector<TPlainPart>& program = kProgram;
  for (int i = 0; i < kActions; ++i) {
    TObjectHandle values[eNone];
    for (int slot = 0; slot < eNone; ++slot) values[slot] = build.Value("Value", 0);
    TObjectHandle condition = build.Condition("Condition", false);
    TObjectHandle action = build.Action("Action", {});
    for (const TPlainPart& p : program) {
      TPartSpec spec{p.command};
      if (p.slot != eNone) spec.link = values[p.slot];
      if (p.command == eCmdIfCondition || p.command == eCmdSetCondition) spec.link = condition;
      if (p.altSlot != eNone) spec.altLink = values[p.altSlot];
      spec.intValue = p.intValue;
      spec.altInt = p.altInt;
      build.Part(action, spec);
    }
    TGAction::AddRunningAction(action);
  }
}

int64_t PlainPartCount() {
  std::vector<TPlainAction> actions(kActions);
  const std::vector<TPlainPart>& program = kProgram;
  int64_t parts = 0;
  for (int frame = 1; frame <= kFrames; ++frame) parts += StepPlain(actions, program, int64_t{frame} * kFrameMs);
  return parts;
}

void ExecuteRunningActions(benchmark::State& state) {
  TRuntimeFixture runtime;
  BuildActions(runtime);
  const int64_t parts = PlainPartCount();
  for (auto _ : state) {
    runtime.clock.Advance(kFrameMs);
    TGAction::ExecuteRunningActions();
    TGAction::RemoveFinishedActions();
  }
  // Both interpreters made the same passes: the actions' counts agree.
  int64_t counted = 0;
  for (const auto& running : TGAction::GetRunningActions()) {
    TObjectList partList;
    running->GetDataObject().GetLinksSorted(xmlname::ActionActionParts, partList);
    counted += partList[0].GetLink(xmlname::ActionPartLink).GetInt(xmlname::ValueInt);
  }
  std::vector<TPlainAction> plain(kActions);
  const std::vector<TPlainPart>& program = kProgram;
  for (int frame = 1; frame <= kFrames; ++frame) StepPlain(plain, program, int64_t{frame} * kFrameMs);
  int64_t plainCounted = 0;
  for (const TPlainAction& a : plain) plainCounted += a.values[eCount];
  if (counted != plainCounted) state.SkipWithError("the interpreters disagree on the passes made");
  state.counters["parts/s"] = benchmark::Counter(static_cast<double>(parts), benchmark::Counter::kIsRate);
  state.counters["us/frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["parts/frame"] = static_cast<double>(parts) / kFrames;
}
BENCHMARK(ExecuteRunningActions)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

void PlainInterpreter(benchmark::State& state) {
  std::vector<TPlainAction> actions(kActions);
  const std::vector<TPlainPart>& program = kProgram;
  int64_t parts = 0;
  int64_t now = 0;
  for (auto _ : state) {
    now += kFrameMs;
    parts += StepPlain(actions, program, now);
    benchmark::DoNotOptimize(actions.data());
  }
  state.counters["parts/s"] = benchmark::Counter(static_cast<double>(parts), benchmark::Counter::kIsRate);
  state.counters["us/frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(PlainInterpreter)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
