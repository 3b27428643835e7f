// One frame update of 500 running animations (TGAnimation::
// UpdateRunningAnimations) on a fixed clock that moves one game frame per
// iteration; one animation in four has a frame sound. The argument is the
// game frame in ms against a frame pause of 50 ms: at 50 every animation
// steps a frame each update (the worst case), at 10 four updates in five
// only check the time, as in a game running faster than its animations. Beside it, in the same run, the same stepping
// done on plain structs (index, loop and timer arithmetic only), the floor
// any animation list pays. "us/frame" is the figure to read (printed with an
// "s" suffix: read it as microseconds).
#include <benchmark/benchmark.h>

#include <vector>

#include "ksplayer/animations/animationGame.h"
#include "testsupport/runtime_fixture.h"

namespace {

constexpr int kAnimations = 500;
constexpr int kFrames = 4;
constexpr int kPauseMs = 50;

void UpdateRunningAnimations(benchmark::State& state) {
  TRuntimeFixture runtime;
  const TVSprite frames = runtime.project.Frames({"a", "b", "c", "d"});
  for (int i = 0; i < kAnimations; ++i) {
    TObjectHandle object = runtime.project.Object(runtime.project.scene, "Object");
    TObjectHandle animation =
        runtime.project.Animation(object, xmlname::ObjectAnimations, "Animation", frames, kPauseMs, 0);
    if (i % 4 == 0) runtime.project.FrameEvent(animation, i % kFrames, "sounds/step.ogg");
    TGAnimation::StartAnimation(animation, nullptr, false, 100.0f);
  }
  runtime.sound.nextId = 1;
  const int frameMs = static_cast<int>(state.range(0));
  for (auto _ : state) {
    runtime.clock.Advance(frameMs);
    TGAnimation::UpdateRunningAnimations();
    if (runtime.sound.calls.size() > 100000) runtime.sound.Clear();
  }
  state.counters["us/frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["animations"] = TGAnimation::GetRunningAnimationCount();
}
BENCHMARK(UpdateRunningAnimations)->Arg(kPauseMs)->Arg(10);

// The same steps on plain records.
struct TPlainAnimation {
  int index = -1;
  int loops = 0;
  int64_t frameStart = 0;
  bool active = true;
};

void PlainStepping(benchmark::State& state) {
  std::vector<TPlainAnimation> animations(kAnimations);
  int64_t now = 0;
  int64_t sounds = 0;
  for (auto _ : state) {
    now += kPauseMs;
    for (size_t i = 0; i < animations.size(); ++i) {
      TPlainAnimation& a = animations[i];
      if (!a.active) continue;
      if (a.index != -1 && now - a.frameStart < kPauseMs) continue;
      a.frameStart = now;
      a.index = a.index + 1 >= kFrames ? 0 : a.index + 1;
      if (i % 4 == 0 && a.index == static_cast<int>(i % kFrames)) ++sounds;
    }
    benchmark::DoNotOptimize(animations.data());
  }
  benchmark::DoNotOptimize(sounds);
  state.counters["us/frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(PlainStepping);

}  // namespace

BENCHMARK_MAIN();
