// GetMemoryFile of a multi-MiB entry stored with whole-file zlib and the
// container scramble, against plain zlib uncompress of the same stored bytes
// in the same run. The container's own work (file read, unscramble, checks)
// must stay within 20% of the decompression it cannot avoid; the program
// fails when it does not.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "baselib/composedfile.h"
#include "baselib/composedfileManager.h"
#include "baselib/memfile.h"
#include "baselib/membuf.h"

namespace {

// The entry is 24 MiB of uncompressed bytes, so the summary line in main, which shifts it right by
// 20, prints 24.
constexpr size_t kEntrySize = 24 * 1024 * 1024;
// main exits with 1 when the container's mean time over zlib's exceeds this: with zlib at 50 ms,
// GetMemoryFile may take up to 60 ms.
constexpr double kMaxRatio = 1.2;
const std::string kPassword = "BenchPassword7";

// Text-like bytes: words from a small vocabulary, so zlib works as on scripts
// and project streams (about 3:1).
std::vector<uint8_t> MakeContent() {
  static const char* kWords[] = {"scene", "object", "character", "walk", "talk", "take", "<field id=\"", "\"/>",
                                 "action", "text", "sound", "12", "340", "true", "false", "\n", " ", "name"};
  // A fixed seed gives the same content, and so the same stored size and zlib work, on every run.
  std::mt19937 random(42);
  std::vector<uint8_t> bytes;
  bytes.reserve(kEntrySize);
  // The inner loop can stop in the middle of a word at the size limit, but the digit added after
  // it is not checked, so the vector can end one byte long; the resize trims it back to exactly
  // kEntrySize.
  while (bytes.size() < kEntrySize) {
    const char* word = kWords[random() % (sizeof kWords / sizeof kWords[0])];
    for (const char* c = word; *c && bytes.size() < kEntrySize; ++c) bytes.push_back(static_cast<uint8_t>(*c));
    if (random() % 5 == 0) bytes.push_back(static_cast<uint8_t>('0' + random() % 10));
  }
  bytes.resize(kEntrySize);
  return bytes;
}

// Writes one zlib-compressed, scrambled entry into a container on disk, opens that container as
// the main one for GetMemoryFile, and keeps the same entry's zlib stream for the plain uncompress
// benchmark.
struct TFixture {
  std::filesystem::path directory;
  std::string entryName;
  std::vector<uint8_t> compressed;  // the stored bytes with the scramble undone
  TFixture() {
    // A random number in the directory name keeps separate runs from sharing one directory in most
    // cases.
    directory = std::filesystem::temp_directory_path() / ("ks-bench-" + std::to_string(std::random_device()()));
    std::filesystem::create_directory(directory);
    const auto content = MakeContent();
    TMemoryBuffer buffer;
    buffer.Append(content.data(), static_cast<uint32_t>(content.size()));
    TComposedFile writer;
    writer.Reset(-1, kKindMain, true);
    std::string name;
    // AddBuffer sets name to the entry name; later lookups use that name, not the source path.
    writer.AddBuffer(buffer, (directory / "script.lua").string(), name, kEntryZlib | kEntryScrambled);
    writer.WriteToDisk(directory / "bench.kes", kPassword);
    TComposedFileManager::OpenMainContainer(directory / "bench.kes", kPassword);
    entryName = name;
    TMemoryFile stored;
    // These are the bytes as stored, still scrambled; Scramble with the same password turns them
    // into the zlib stream, so both benchmarks start from the same compressed data.
    TComposedFileManager::GetMainContainer().GetStoredBytes(stored, name, 0);
    TMemoryBuffer unscrambled;
    unscrambled.Append(stored.Data(), static_cast<uint32_t>(stored.GetLength()));
    unscrambled.Scramble(kPassword);
    compressed.assign(unscrambled.GetData(), unscrambled.GetData() + unscrambled.GetSize());
  }
  // Errors are ignored because removal runs at program exit through the static fixture.
  ~TFixture() {
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  }
};

// Built on first use, before any timed loop starts, and shared by both benchmarks.
TFixture& Fixture() {
  static TFixture fixture;
  return fixture;
}

void BM_GetMemoryFile(benchmark::State& state) {
  auto& fixture = Fixture();
  for (auto _ : state) {
    TMemoryFile file;
    // The length check also treats a short read as a failure.
    if (!TComposedFileManager::GetMemoryFile(file, fixture.entryName) || file.GetLength() != int32_t(kEntrySize))
      state.SkipWithError("entry not read");
    benchmark::DoNotOptimize(file.Data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kEntrySize);
}
BENCHMARK(BM_GetMemoryFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ZlibUncompress(benchmark::State& state) {
  auto& fixture = Fixture();
  for (auto _ : state) {
    // The output buffer is allocated inside the loop, so its allocation is part of each timed
    // iteration.
    std::unique_ptr<uint8_t[]> out(new uint8_t[kEntrySize]);
    // Holds the buffer's capacity on input and the decompressed length on output.
    uLongf length = kEntrySize;
    if (uncompress(out.get(), &length, fixture.compressed.data(), fixture.compressed.size()) != Z_OK)
      state.SkipWithError("uncompress failed");
    benchmark::DoNotOptimize(out.get());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kEntrySize);
}
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Keeps the mean time per iteration of each benchmark for the ratio.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs)
      if (run.iterations > 0) seconds[run.benchmark_name()] = run.real_accumulated_time / double(run.iterations);
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // The min_time setting becomes part of the run name, so the keys carry it; a benchmark that did
  // not run reads as 0 through operator[].
  const double container = reporter.seconds["BM_GetMemoryFile/min_time:2.000"];
  const double zlib = reporter.seconds["BM_ZlibUncompress/min_time:2.000"];
  // With a filter that leaves out either benchmark, no ratio is printed and the program succeeds.
  if (container <= 0 || zlib <= 0) return 0;  // filtered run
  const double ratio = container / zlib;
  std::printf("GetMemoryFile / zlib uncompress of a %zu MiB entry (%zu stored bytes): %.3f (limit %.1f)\n",
              kEntrySize >> 20, Fixture().compressed.size(), ratio, kMaxRatio);
  // For example, 58 ms against 50 ms gives 1.16 and exit code 0; 62 ms gives 1.24 and exit code 1.
  return ratio <= kMaxRatio ? 0 : 1;
}
