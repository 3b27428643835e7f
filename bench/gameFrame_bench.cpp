// One frame of the demo game's study as the player runs it: the real game
// control's update (characters, animations, running actions, the cursor,
// scrolling) and its paint (scene with the hero, the candle's flame and the
// turning crystal, then the cursor) through the OpenGL renderer, on a clock
// moving 20 ms a frame. Beside it, in the same run and window, the same
// frame painted alone: the ratio is what the game's own work adds to
// drawing. Runs inside Xvfb; the sound engine is a recording double, so no
// audio device is needed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "benchRenderer.h"
#include "frameRate.h"
#include "baselib/composedfileManager.h"
#include "graphicslib/graphics_instance.h"
#include "ksplayer/control/gameControlEvth.h"
#include "testsupport/fixed_clock.h"
#include "testsupport/recording_sound.h"

namespace {

constexpr int kGameWidth = 640;
constexpr int kGameHeight = 360;
constexpr int kFrameMs = 20;
// The start action's walk to the window is over after this many frames.
constexpr int kSettleFrames = 200;

class TGameFrameBench {
 public:
  TGameFrameBench() : window_(kGameWidth, kGameHeight) {
    renderer_ = OpenBenchRenderer(window_, 65536);
    if (!renderer_) return;
    SetGraphics(renderer_.get());
    control_ = std::make_unique<THGameControl>(std::make_unique<TRecordingSound>());
    std::string path = (std::filesystem::path(DEMO_DIR) / "demo.kes").string(), password;
    if (!control_->PreLoad(path, password, false) || !control_->LoadAndInitGame(path, password, {}, false)) return;
    control_->RegisterGameHandler();
    control_->ShowCurrentScene();
    control_->RunStartAction();
    for (int i = 0; i < kSettleFrames; ++i) Frame();
    ready_ = true;
  }
  ~TGameFrameBench() {
    control_.reset();
    TComposedFileManager::CloseAll();
    if (renderer_) renderer_->ClearSpriteCache();
    SetGraphics(nullptr);
  }
  bool Ready() const { return ready_; }

  void Frame() {
    clock_.Advance(kFrameMs);
    control_->Update();
    control_->Paint(true);
  }
  void PaintOnly() { control_->Paint(true); }

 private:
  TFixedClock clock_{1000};
  TGLTestWindow window_;
  std::unique_ptr<TGraphicsOGL> renderer_;
  std::unique_ptr<THGameControl> control_;
  bool ready_ = false;
};

std::unique_ptr<TGameFrameBench> bench;
double frameMs = 0;
double paintMs = 0;

template <typename Draw>
void RunFrames(benchmark::State& state, Draw draw, double& ms) {
  ms = TimeFrameMs(state, bench && bench->Ready(), "no OpenGL window or no demo game", draw);
}

void BM_DemoStudyPaintOnly(benchmark::State& state) { RunFrames(state, [] { bench->PaintOnly(); }, paintMs); }
void BM_DemoStudyFrame(benchmark::State& state) { RunFrames(state, [] { bench->Frame(); }, frameMs); }

BENCHMARK(BM_DemoStudyPaintOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_DemoStudyFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench = std::make_unique<TGameFrameBench>();
  benchmark::RunSpecifiedBenchmarks();
  if (frameMs > 0 && paintMs > 0)
    std::printf("Demo study: update + paint %.3f ms, paint alone %.3f ms, ratio %.2f\n", frameMs, paintMs,
                frameMs / paintMs);
  bench.reset();
  benchmark::Shutdown();
  return 0;
}
