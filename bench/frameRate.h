// Timing of drawing benchmarks: one warm-up frame, then frames until the
// benchmark has enough, with the GPU drained on both sides so the time
// covers what the frames really cost.
#pragma once

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

// Runs draw() once per iteration; answers items per second (itemsPerFrame
// items each frame) and reports them under the counter's name.
template <typename Draw>
double TimeFrames(benchmark::State& state, Draw draw, int itemsPerFrame, const char* counter) {
  draw();  // warm-up frame: pictures and glyphs are made here
  glFinish();
  int64_t frames = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    draw();
    ++frames;
  }
  glFinish();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double rate = static_cast<double>(frames) * itemsPerFrame / seconds;
  state.SetItemsProcessed(frames * itemsPerFrame);
  state.counters[counter] = rate;
  return rate;
}

// Milliseconds per frame of draw(), timed as above; when the benchmark's
// set-up is not ready it is skipped with the reason and the answer is 0.
template <typename Draw>
double TimeFrameMs(benchmark::State& state, bool ready, const char* whyNot, Draw draw) {
  if (!ready) {
    state.SkipWithError(whyNot);
    return 0;
  }
  return 1000.0 / TimeFrames(state, draw, 1, "frames/s");
}
