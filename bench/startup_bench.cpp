// The player's start-up on the demo game: the time from starting the
// program to its first presented frame (the frame capture file appearing),
// beside the time of loading the same game file's project alone in this
// process (opening the container, the pre-load and the full load, as the
// player does), measured in the same run. The ratio is what start-up costs
// over the load itself: process start, SDL, the window and OpenGL context,
// the renderer, the loading screen's frames and the first frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "baselib/composedfile.h"
#include "baselib/composedfileManager.h"
#include "baselib/containerPasswords.h"
#include "baselib/log.h"
#include "kstables/kestrovaneGame.h"
#include "ksplayer/playerRun.h"

namespace {

using TClock = std::chrono::steady_clock;
constexpr int kRuns = 7;
const std::filesystem::path kDemoGame = std::filesystem::path(DEMO_DIR) / "demo.kes";

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double MillisecondsSince(TClock::time_point start) {
  return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

double LoadProjectOnce() {
  const auto start = TClock::now();
  const std::string& password = TContainerPasswords::GameData();
  TKestrovaneGame game;
  if (!TComposedFileManager::OpenMainContainer(kDemoGame, password)) return -1;
  const std::string entry =
      TComposedFileManager::MakeProjectEntryName(kDemoGame, TComposedFileManager::GetMainContainer().GetEntryCount());
  const bool loaded = game.LoadGame(entry, password, 0, false, nullptr, nullptr) &&
                      game.LoadGame(entry, password, 1, false, nullptr, nullptr);
  const double elapsed = MillisecondsSince(start);
  TComposedFileManager::CloseAll();
  return loaded ? elapsed : -1;
}

// The player's own timing lines of the last run (its log).
std::string lastTimings;

std::string TimingLines(const std::string& log) {
  std::string lines;
  for (const char* key : {"Time needed for preloading game: ", "Time needed for loading game: "}) {
    const size_t at = log.find(key);
    if (at != std::string::npos) lines += "  player log: " + log.substr(at, log.find('\n', at) - at) + "\n";
  }
  return lines;
}

double StartToFirstFrameOnce() {
  const TScratchDir scratch;
  TPlayerRun player(scratch.Path());
  const auto capture = scratch / "first.png";
  player.Setenv("KSPLAYER_CAPTURE", capture.string());
  const auto start = TClock::now();
  player.Start({"-w", kDemoGame.string()});
  if (!player.WaitForFile(capture)) return -1;
  const double elapsed = MillisecondsSince(start);
  player.Signal(SIGTERM);
  player.Wait();
  lastTimings = TimingLines(ReadText(player.DemoUserDir() / "messages.log"));
  return elapsed;
}

}  // namespace

int main() {
  Log::SetMaxLevel(LOG_ERROR);
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "startup_bench: needs a display (run it under xvfb-run)\n");
    return 1;
  }
  std::vector<double> loads, starts;
  for (int i = 0; i < kRuns; ++i) {
    loads.push_back(LoadProjectOnce());
    starts.push_back(StartToFirstFrameOnce());
    if (loads.back() < 0 || starts.back() < 0) {
      std::fprintf(stderr, "startup_bench: run %d failed\n", i);
      return 1;
    }
  }
  const double load = Median(loads);
  const double start = Median(starts);
  std::printf("demo game: %s (%.0f KB)\n", kDemoGame.c_str(), std::filesystem::file_size(kDemoGame) / 1024.0);
  std::printf("%-44s %8.1f ms (median of %d, min %.1f)\n", "project load alone (container, pre-load, load)", load,
              kRuns, *std::min_element(loads.begin(), loads.end()));
  std::printf("%-44s %8.1f ms (median of %d, min %.1f)\n", "ksplayer start to first presented frame", start, kRuns,
              *std::min_element(starts.begin(), starts.end()));
  std::printf("%s", lastTimings.c_str());
  std::printf("ratio start-to-first-frame / project load: %.1f\n", start / load);
  return 0;
}
