// An object getter called from Lua 1,000,000 times (door:getInt(field), the
// method as scripts call it: looked up through the object's metatable, self
// checked, the field read by id), beside a bare Lua C function doing the same
// field read on the same object without lookup or checks, in the same run.
// Each benchmark iteration is one Lua loop of 1,000,000 calls. The ratios
// printed at the end come from the two loops run in turn, fifteen times
// each (fastest and median run of each): on a shared machine the load moves
// between two benchmarks run one after the other, less between neighbours.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>
#include <vector>

#include "datastruct/kestrovane.h"
#include "kscommon/scripting/kesLua.h"
#include "kscommon/scripting/objectClass.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"

namespace {

constexpr int kCalls = 1000000;

// The same read with nothing around it: the userdata's object, its field.
int BareGetInt(lua_State* L) {
  auto* handle = static_cast<TObjectHandle*>(lua_touserdata(L, 1));
  lua_pushinteger(L, handle->Get()->GetInt(static_cast<int>(lua_tointeger(L, 2))));
  return 1;
}

struct TBenchState {
  TBenchState() {
    TObjectHandle scene = project.CreateObject(eScenes, project.GetGameObject(), xmlname::GameSceneLinks);
    door = project.CreateObject(eObjects, scene, xmlname::SceneObjects);
    door.SetInt(xmlname::ObjectDirection, 90, kWriteOnChange);
    InitLua(project, "");
    L = GetLuaState();
    LuaPushObjectHandle(L, door.Get());
    lua_setglobal(L, "door");
    lua_pushcfunction(L, BareGetInt);
    lua_setglobal(L, "bareGetInt");
    Compile("method", "local door, field = door, VObjectDirection "
                      "local v for i = 1, 1000000 do v = door:getInt(field) end return v");
    Compile("bare", "local door, field, bare = door, VObjectDirection, bareGetInt "
                    "local v for i = 1, 1000000 do v = bare(door, field) end return v");
  }
  ~TBenchState() { CloseLua(); }
  void Compile(const char* name, const char* loop) {
    luaL_loadstring(L, loop);
    lua_setglobal(L, name);
  }
  // Runs one loop; its answer is the field's value.
  int Run(const char* name) {
    lua_getglobal(L, name);
    lua_call(L, 0, 1);
    int value = static_cast<int>(lua_tointeger(L, -1));
    lua_pop(L, 1);
    return value;
  }

  TKestrovaneGame project;
  TObjectHandle door;
  lua_State* L = nullptr;
};

TBenchState& State() {
  static TBenchState state;
  return state;
}

void BM_ObjectGetter(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(State().Run("method"));
  state.counters["ns/call"] = benchmark::Counter(double(state.iterations()) * kCalls,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_BareFunction(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(State().Run("bare"));
  state.counters["ns/call"] = benchmark::Counter(double(state.iterations()) * kCalls,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_BareFunction)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ObjectGetter)->Unit(benchmark::kMillisecond)->MinTime(2.0);

double SecondsOf(const char* loop) {
  auto start = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(State().Run(loop));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void PrintInterleavedRatio() {
  constexpr int kRounds = 15;
  std::vector<double> method;
  std::vector<double> bare;
  for (int round = 0; round < kRounds; ++round) {
    method.push_back(SecondsOf("method"));
    bare.push_back(SecondsOf("bare"));
  }
  std::sort(method.begin(), method.end());
  std::sort(bare.begin(), bare.end());
  for (auto [name, index] : {std::pair{"fastest", 0}, std::pair{"median", kRounds / 2}}) {
    std::printf("%s of %d interleaved loops: object getter %.1f ns/call, bare C function %.1f ns/call, ratio %.3f\n",
                name, kRounds, method[index] * 1e9 / kCalls, bare[index] * 1e9 / kCalls, method[index] / bare[index]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (State().Run("method") != 90 || State().Run("bare") != 90) {
    std::fprintf(stderr, "the loops do not read the field\n");
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  PrintInterleavedRatio();
  benchmark::Shutdown();
  return 0;
}
