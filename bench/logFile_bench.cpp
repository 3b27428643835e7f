// The cost of one log line in messages.log. The file target flushes every
// line, so the log can be read while the game runs and survives a hang or a
// kill; beside it, in the same run, the same line formatted and written into
// the stdio buffer only, as a buffered log would. The difference is what the
// flush adds per line; a frame pays it once for every line it writes, and
// most frames write none.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "baselib/log.h"

namespace {

std::filesystem::path TempLog(const char* name) {
  return std::filesystem::temp_directory_path() /
         ("ks-bench-" + std::to_string(std::random_device()()) + "-" + name + ".log");
}

// Formats like the file target and leaves the line in the stdio buffer.
class TBufferedTarget : public TLogTarget {
 public:
  explicit TBufferedTarget(const std::filesystem::path& path) : file_(std::fopen(path.c_str(), "w")) {}
  ~TBufferedTarget() override {
    if (file_) std::fclose(file_);
  }
  void Write(const TLogRecord& record) override {
    std::string line = FormatLogLine(record);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), file_);
  }
  void Flush() override { std::fflush(file_); }

 private:
  std::FILE* file_;
};

// A trace line of the length the actions write.
void WriteLines(benchmark::State& state) {
  int id = 0;
  for (auto _ : state)
    KS_LOG(LOG_MESSAGE, "Action added: \"%s\" (active id: %d, data id: %d)", "Walk to the door", ++id, 56);
  state.SetItemsProcessed(state.iterations());
}

void BM_LogLineFlushed(benchmark::State& state) {
  const std::filesystem::path path = TempLog("flushed");
  auto previous = Log::SetTarget(TLogFileTarget::Open(path.string()));
  WriteLines(state);
  Log::SetTarget(std::move(previous));
  std::filesystem::remove(path);
}
BENCHMARK(BM_LogLineFlushed);

void BM_LogLineBuffered(benchmark::State& state) {
  const std::filesystem::path path = TempLog("buffered");
  auto previous = Log::SetTarget(std::make_unique<TBufferedTarget>(path));
  WriteLines(state);
  Log::SetTarget(std::move(previous));
  std::filesystem::remove(path);
}
BENCHMARK(BM_LogLineBuffered);

}  // namespace

BENCHMARK_MAIN();
