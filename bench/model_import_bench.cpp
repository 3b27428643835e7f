// What importing a model in a child process costs against the same import
// in this process: a small skinned glTF (the fixed cost of the child) and an
// OBJ grid of 80,000 triangles (the cost of handing a large scene back).
#include <benchmark/benchmark.h>

#include <string>

#include "modellib/modelFiles.h"
#include "modellib/modelImport.h"

namespace {
std::string Grid(int side) {
  std::string text;
  for (int y = 0; y <= side; ++y)
    for (int x = 0; x <= side; ++x)
      text += "v " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string((x * y) % 7) + "\n";
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const int a = y * (side + 1) + x + 1, b = a + 1, c = a + side + 1, d = c + 1;
      text += "f " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(d) + "\n";
      text += "f " + std::to_string(a) + " " + std::to_string(d) + " " + std::to_string(c) + "\n";
    }
  return text;
}

const std::string& File(int which) {
  static const std::string gltf = modelfiles::SkinnedGltf();
  static const std::string grid = Grid(200);
  return which == 0 ? gltf : grid;
}

void Run(benchmark::State& state, bool isolated) {
  const std::string& file = File(static_cast<int>(state.range(0)));
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
  for (auto _ : state) {
    TModelImport import;
    const bool ok = isolated ? import.Import(bytes, file.size()) : import.ImportInThisProcess(bytes, file.size());
    if (!ok) state.SkipWithError(import.GetError().c_str());
    benchmark::DoNotOptimize(import.GetScene());
  }
  state.SetLabel(state.range(0) == 0 ? "skinned glTF" : "OBJ grid 80k triangles");
}

void BM_ImportInChild(benchmark::State& state) { Run(state, true); }
void BM_ImportInThisProcess(benchmark::State& state) { Run(state, false); }
}  // namespace

BENCHMARK(BM_ImportInThisProcess)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportInChild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
