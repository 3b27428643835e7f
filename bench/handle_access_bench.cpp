// Reading and writing an int field by field id through TObjectHandle on
// 100,000 objects, beside a plain std::vector<int> walk in the same run. The
// "ns/access" counter of each benchmark is the cost of one element (shown
// with an "s" suffix by the benchmark library: read it as nanoseconds). The
// argument is the number of objects walked: 100,000 is the measure; 10,000
// shows the cost when the objects stay in the cache.
#include <benchmark/benchmark.h>

#include <vector>

#include "datastruct/kestrovane.h"
#include "datastruct/objecthandle.h"
#include "datastruct/table.h"
#include "datastruct/typegrp.h"

namespace {

constexpr int kObjects = 100000;
constexpr int kTable = 0;
// A table shaped like a real one: the int sits behind texts, links and lists.
enum : int { kName = 100, kFlag, kFile, kPosition, kArea, kHero, kChildren, kSteps, kValue, kSpeed };

TTypeGroup& GameGroup() {
  static TTypeGroup group(90, -1, -1, -1);
  return group;
}
TTypeGroup& ThingGroup() {
  static TTypeGroup group(91, kTable, -1, -1);
  return group;
}

class TBenchProject : public TKestrovane {
 public:
  TBenchProject() : TKestrovane(&GameGroup(), 171) {
    ReserveTables(1);
    AddTable(92, kTable, "eThings", "Thing", "Things", &ThingGroup(), -1);
    BuildSchemas(171);
    CreateGameObject();
  }
  bool BuildSchemas(int version) override {
    FieldTable::Clear();
    GameGroup().SetVersions(version, 171);
    TTypeGroup& group = ThingGroup();
    group.SetVersions(version, 171);
    group.AddField(TFieldDescriptor(kName, eKindString, -1, -1));
    group.AddField(TFieldDescriptor(kFlag, eKindBool, -1, -1));
    group.AddField(TFieldDescriptor(kFile, eKindPath, -1, -1));
    group.AddField(TFieldDescriptor(kPosition, eKindPoint, -1, -1));
    group.AddField(TFieldDescriptor(kArea, eKindRect, -1, -1));
    group.AddField(TFieldDescriptor(kHero, eKindLink, kTable, -1, -1));
    group.AddField(TFieldDescriptor(kChildren, eKindLinks, kTable, -1, -1));
    group.AddField(TFieldDescriptor(kSteps, eKindVInt, -1, -1));
    group.AddField(TFieldDescriptor(kValue, eKindInt, -1, -1));
    group.AddField(TFieldDescriptor(kSpeed, eKindFloat, -1, -1));
    return true;
  }
};

struct TFixture {
  TBenchProject project;
  std::vector<TObjectHandle> handles;
  std::vector<int> plain;
  TFixture() {
    TKestrovane::SetNoNamesFlag(true);  // as the player runs
    handles.reserve(kObjects);
    plain.reserve(kObjects);
    for (int i = 0; i < kObjects; ++i) {
      handles.push_back(project.CreateObject(kTable, TObjectHandle(), -1));
      handles.back().SetInt(kValue, i, kWriteOnChange);
      plain.push_back(i);
    }
  }
};

TFixture& Fixture() {
  static TFixture fixture;
  return fixture;
}

void PerAccess(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["ns/access"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)) * 1e-9,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PlainVectorRead(benchmark::State& state) {
  const std::vector<int>& plain = Fixture().plain;
  const size_t count = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    long long sum = 0;
    for (size_t i = 0; i < count; ++i) sum += plain[i];
    benchmark::DoNotOptimize(sum);
  }
  PerAccess(state);
}

void BM_HandleReadIntById(benchmark::State& state) {
  const std::vector<TObjectHandle>& handles = Fixture().handles;
  const size_t count = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    long long sum = 0;
    for (size_t i = 0; i < count; ++i) sum += handles[i].GetInt(kValue);
    benchmark::DoNotOptimize(sum);
  }
  PerAccess(state);
}

void BM_PlainVectorWrite(benchmark::State& state) {
  std::vector<int>& plain = Fixture().plain;
  int round = 0;
  for (auto _ : state) {
    ++round;
    for (int i = 0; i < state.range(0); ++i) plain[static_cast<size_t>(i)] = i + round;
    benchmark::ClobberMemory();
  }
  PerAccess(state);
}

void BM_HandleWriteIntById(benchmark::State& state) {
  std::vector<TObjectHandle>& handles = Fixture().handles;
  int round = 0;
  for (auto _ : state) {
    ++round;
    for (int i = 0; i < state.range(0); ++i) handles[static_cast<size_t>(i)].SetInt(kValue, i + round, kWriteNotify);
    benchmark::ClobberMemory();
  }
  PerAccess(state);
}

}  // namespace

BENCHMARK(BM_PlainVectorRead)->Arg(kObjects)->Arg(10000);
BENCHMARK(BM_HandleReadIntById)->Arg(kObjects)->Arg(10000);
BENCHMARK(BM_PlainVectorWrite)->Arg(kObjects)->Arg(10000);
BENCHMARK(BM_HandleWriteIntById)->Arg(kObjects)->Arg(10000);
BENCHMARK_MAIN();
