// A renderer for the movie tests and benchmarks that records the movie
// pictures it is given, without OpenGL: each picture's number (from a
// frame-counter clip), size and brightness, and where the wave writer stood
// when it was drawn.
#pragma once

#include <mutex>
#include <vector>

#include "graphicslib/fake_graphics.h"
#include "movieFixtures.h"
#include "movieWaveOutput.h"

// One movie picture the renderer was asked to draw.
struct TShownPicture {
  int frame;          // frame counter read from the picture, -1 when unreadable
  double heard;       // where the wave writer stood when drawn (s); negative with the device closed
  int width;
  int height;
  double brightness;  // mean of the RGB bytes
};

class TMovieRecorder : public TFakeGraphics {
 public:
  TMovieRecorder() : TFakeGraphics(256, 64) {}
  void CreateMovieTexture(int width, int height, bool fit) override {
    width_ = width;
    height_ = height;
    ++texturesMade;
  }
  void DeleteMovieTexture() override { ++texturesDeleted; }
  void DrawMovieFrame(const uint8_t* rgb) override {
    std::lock_guard lock(mutex_);
    shown.push_back({ReadFrameCounter(rgb, width_, height_), TMovieWaveOutput::Now(), width_, height_,
                     MeanBrightness(rgb, width_, height_)});
  }
  void BeginFrame() override { ++framesBegun; }
  void EndFrame(bool present) override { presents += present ? 1 : 0; }

  int LastFrame() {
    std::lock_guard lock(mutex_);
    return shown.empty() ? -1 : shown.back().frame;
  }
  std::vector<int> Frames() {
    std::lock_guard lock(mutex_);
    std::vector<int> frames;
    for (const auto& s : shown) frames.push_back(s.frame);
    return frames;
  }

  std::vector<TShownPicture> shown;
  int texturesMade = 0;
  int texturesDeleted = 0;
  int framesBegun = 0;
  int presents = 0;

 private:
  std::mutex mutex_;
  int width_ = 0;
  int height_ = 0;
};
