// Saving and loading game states through savegame files, each against the
// bare KBIN stream of the same state in the same run; the first four on a
// state of 5,000 data objects:
// - BM_SaveVsKbinWrite: a bookmark written (the state built in memory, the
//   container written beside the old file, pushed to the disk and renamed
//   over it) against the state built in memory alone, with the savegame
//   directory on the disk (/0) and in memory (/1). Counters: save_ms,
//   kbin_write_ms and vs_kbin (their ratio, target at most 1.5), with
//   vs_kbin_cpu the ratio of processor times.
// - BM_LoadVsKbinRead: the savegame opened and its state loaded into the
//   running game (with the parent and link bookkeeping every load does)
//   against the same stream read from memory into the same game. Counters: load_ms,
//   kbin_read_ms, vs_kbin.
// - BM_MenuSavegameSave: a menu savegame, which adds the thumbnail (the
//   screen scaled and WebP-encoded); BM_ReadInfo: a menu's reading of a
//   savegame's title.
// - BM_ScriptTableSaveVsKbinWrite, BM_ScriptTableLoadVsKbinRead: a script
//   global holding a table of 50,000 numbers (and one of a 1 MB string)
//   saved (turned into ScriptVariables objects, then written as a bookmark)
//   and loaded (the bookmark read, then the globals set again), against the
//   bare KBIN write and read of the same state. Counters: save_ms or load_ms,
//   kbin_write_ms or kbin_read_ms, vs_kbin (target: a save under 500 ms and
//   at most 3 times the bare write); script_ms is the part of save_ms that
//   turns the globals into objects.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>

#include "baselib/log.h"
#include "baselib/xmlStringWriter.h"
#include "datastruct/kbinSavegame.h"
#include "datastruct/table.h"
#include "kscommon/scripting/kesLua.h"
#include "kscommon/scripting/scriptVariables.h"
#include "ksplayer/savegames/savegameDirectory.h"
#include "ksplayer/savegames/savegameManaged.h"
#include "ksplayer/savegames/savegameState.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "testsupport/recording_graphics.h"
#include "testsupport/savegame_states.h"
#include "testsupport/scratch_dir.h"

namespace {

using namespace xmlname;
using TClock = std::chrono::steady_clock;

double Milliseconds(TClock::time_point from) {
  return std::chrono::duration<double, std::milli>(TClock::now() - from).count();
}

// Wall and processor time of one step: on a busy machine the processor
// time shows the work, the wall time also the waits for the disk.
struct TStep {
  TClock::time_point wall = TClock::now();
  std::clock_t cpu = std::clock();
  void AddTo(double& wallMs, double& cpuMs) const {
    wallMs += Milliseconds(wall);
    cpuMs += 1000.0 * static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
  }
};

// The times of a step and of its bare KBIN counterpart over a run.
struct TBeside {
  double ms = 0, bareMs = 0, cpuMs = 0, bareCpuMs = 0;
};

// Counters: the step's and the bare step's milliseconds (named), vs_kbin
// (their ratio) and vs_kbin_cpu (the ratio of processor times).
void ReportBeside(benchmark::State& state, const TBeside& times, const char* name, const char* bareName) {
  const double n = static_cast<double>(state.iterations());
  state.counters[name] = times.ms / n;
  state.counters[bareName] = times.bareMs / n;
  state.counters["vs_kbin"] = times.ms / times.bareMs;
  state.counters["vs_kbin_cpu"] = times.cpuMs / times.bareCpuMs;
}

// The bare write: the state built in memory.
void WriteBare(TKestrovaneGame& game, TBeside& times) {
  const TStep bare;
  TXMLStringWriter writer;
  game.SaveToWriter(writer);
  benchmark::DoNotOptimize(writer.GetBuffer().GetData());
  bare.AddTo(times.bareMs, times.bareCpuMs);
}

// The bare read: the running copies go, as in every savegame load, and the
// stream is read from memory.
bool ReadBare(TKestrovaneGame& game, const TMemoryBuffer& stream, TBeside& times) {
  const TStep bare;
  for (TTable* table : game.GetTablesInOrder()) table->ClearIfSavegameOnly();
  kbin::TCheckedSavegame checked;
  const bool read = checked.Read(game, stream.GetData(), stream.GetSize(), "state") && checked.Judge(game) &&
                    kbin::LoadCheckedSavegame(game, checked, nullptr);
  bare.AddTo(times.bareMs, times.bareCpuMs);
  return read;
}

struct TFixture {
  TFixture() {
    Log::SetMaxLevel(LOG_FATAL);
    InitSavegameDirectory(scratch.Path() / "Savegames");
    BuildGameStateOf5000Objects(game);
    TXMLStringWriter writer;
    game.SaveToWriter(writer);
    state.Append(writer.GetBuffer().GetData(), writer.GetBuffer().GetSize());
    TMSavegame bookmark(true, 1, 0, 0);
    WriteSavegame(game, bookmark);
  }
  // Objects in the stream, from its envelope (little-endian there).
  double ObjectCount() const {
    const uint8_t* b = state.GetData();
    return static_cast<double>(uint32_t(b[4]) | (uint32_t(b[5]) << 8) | (uint32_t(b[6]) << 16) | (uint32_t(b[7]) << 24));
  }

  TScratchDir scratch;
  // The same in memory (tmpfs), when the system has one.
  std::optional<TScratchDir> shm =
      std::filesystem::is_directory("/dev/shm") ? std::make_optional<TScratchDir>("/dev/shm") : std::nullopt;
  TRecordingGraphics graphics;
  TKestrovaneGame game;
  TMemoryBuffer state;
};

TFixture& Fixture() {
  static TFixture fixture;
  return fixture;
}

// Argument 0: the savegame directory on the disk, where every save waits
// for the device to take the file before it replaces the old one; 1: in
// memory (tmpfs), which shows the saving road's own work.
void BM_SaveVsKbinWrite(benchmark::State& state) {
  TFixture& f = Fixture();
  const bool inMemory = state.range(0) == 1;
  if (inMemory) {
    if (!f.shm) return state.SkipWithError("no /dev/shm");
    InitSavegameDirectory(f.shm->Path() / "Savegames");
  }
  TBeside times;
  for (auto _ : state) {
    WriteBare(f.game, times);
    const TStep saving;
    TMSavegame bookmark(true, 1, 0, 0);
    if (!WriteSavegame(f.game, bookmark)) state.SkipWithError("save failed");
    saving.AddTo(times.ms, times.cpuMs);
  }
  state.counters["objects"] = f.ObjectCount();
  state.counters["state_KB"] = f.state.GetSize() / 1024.0;
  ReportBeside(state, times, "save_ms", "kbin_write_ms");
  InitSavegameDirectory(f.scratch.Path() / "Savegames");
}

void BM_LoadVsKbinRead(benchmark::State& state) {
  TFixture& f = Fixture();
  const std::filesystem::path file = MakeSavegameFilePath(true, 1);
  TBeside times;
  for (auto _ : state) {
    if (!ReadBare(f.game, f.state, times)) state.SkipWithError("read failed");
    const TStep loading;
    if (!ReadSavegameState(f.game, file)) state.SkipWithError("load failed");
    loading.AddTo(times.ms, times.cpuMs);
  }
  state.counters["objects"] = f.ObjectCount();
  ReportBeside(state, times, "load_ms", "kbin_read_ms");
}

void BM_MenuSavegameSave(benchmark::State& state) {
  TFixture& f = Fixture();
  f.graphics.CaptureScreen(true);
  for (auto _ : state) {
    TMSavegame savegame(false, 2, 160, 120);
    if (!WriteSavegame(f.game, savegame)) state.SkipWithError("save failed");
  }
}

void BM_ReadInfo(benchmark::State& state) {
  Fixture();
  for (auto _ : state) {
    TMSavegame bookmark(true, 1, 0, 0);
    bookmark.ReadInfo();
    benchmark::DoNotOptimize(bookmark.GetTitle().size());
  }
}

// A game whose only state is the scripts' globals: a table of as many
// numbers as the argument says and a 1 MB string, saved once.
struct TScriptTableFixture {
  explicit TScriptTableFixture(int elements) {
    Log::SetMaxLevel(LOG_FATAL);
    InitSavegameDirectory(scratch.Path() / "Savegames");
    InitLua(game, "");
    ready = LuaDoString("big = {} for i = 1, " + std::to_string(elements) +
                        " do big[i] = i end; text = string.rep('x', 1048576)");
    SaveScriptVariables(game);
    TXMLStringWriter writer;
    ready = ready && game.SaveToWriter(writer);
    state.Append(writer.GetBuffer().GetData(), writer.GetBuffer().GetSize());
  }
  ~TScriptTableFixture() {
    CloseLua();
    InitSavegameDirectory(std::filesystem::path());
  }

  TScratchDir scratch;
  TKestrovaneGame game;
  TMemoryBuffer state;
  bool ready = false;
};

// A save as the game control makes it: the globals into ScriptVariables
// objects, then the bookmark written.
void BM_ScriptTableSaveVsKbinWrite(benchmark::State& state) {
  TScriptTableFixture f(static_cast<int>(state.range(0)));
  if (!f.ready) return state.SkipWithError("no script state");
  TBeside times;
  double scriptMs = 0, scriptCpuMs = 0;
  for (auto _ : state) {
    const TStep saving;
    const TStep objects;
    SaveScriptVariables(f.game);
    objects.AddTo(scriptMs, scriptCpuMs);
    TMSavegame bookmark(true, 1, 0, 0);
    if (!WriteSavegame(f.game, bookmark)) state.SkipWithError("save failed");
    saving.AddTo(times.ms, times.cpuMs);
    WriteBare(f.game, times);
  }
  state.counters["objects"] = f.game.GetObjectCount(eScriptVariables);
  state.counters["script_ms"] = scriptMs / static_cast<double>(state.iterations());
  ReportBeside(state, times, "save_ms", "kbin_write_ms");
}

// A load: the bookmark's state read into the game, then the globals set
// again (which empties the ScriptVariables table). The bare read starts on
// that empty table; the load first clears what the bare read made, as a
// real load clears what the last save left.
void BM_ScriptTableLoadVsKbinRead(benchmark::State& state) {
  TScriptTableFixture f(static_cast<int>(state.range(0)));
  TMSavegame bookmark(true, 1, 0, 0);
  if (!f.ready || !WriteSavegame(f.game, bookmark)) return state.SkipWithError("save failed");
  TBeside times;
  for (auto _ : state) {
    if (!ReadBare(f.game, f.state, times)) state.SkipWithError("read failed");
    const TStep loading;
    if (!ReadSavegameState(f.game, bookmark.GetFileName())) state.SkipWithError("load failed");
    RestoreScriptVariables(f.game);
    loading.AddTo(times.ms, times.cpuMs);
  }
  ReportBeside(state, times, "load_ms", "kbin_read_ms");
}

}  // namespace

BENCHMARK(BM_SaveVsKbinWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadVsKbinRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MenuSavegameSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadInfo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptTableSaveVsKbinWrite)->Arg(50000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ScriptTableLoadVsKbinRead)->Arg(50000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
