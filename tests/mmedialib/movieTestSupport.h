// Fixture pieces of the movie tests: a renderer that records the movie
// pictures it is given (movieRecorder.h), a receiver that plays the sound
// engine and the font manager, and a scratch directory with generated clips.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "baselib/composedfileManager.h"
#include "baselib/signalslot.h"
#include "graphicslib/fake_graphics.h"
#include "graphicslib/graphics_instance.h"
#include "mmedialib/movie.h"
#include "mmedialib/movieClock.h"
#include "mmedialib/soundInterface.h"
#include "movieFixtures.h"
#include "movieRecorder.h"
#include "testsupport/scratch_dir.h"

// The sound engine's and the font manager's side of the signals a movie
// sends: volumes, the muted flag and drawn subtitle lines, each line with
// the picture it was drawn over.
class TMovieSignals : public TSignalSlot {
 public:
  struct TSubtitleDraw {
    std::string text;
    int frame;
    int x;
    int y;
  };
  explicit TMovieSignals(TMovieRecorder* recorder = nullptr) : recorder_(recorder) {}

  void OnSignal(const TSignalMessage& message, TSignalMessage& reply) override {
    reply.code = 0;
    std::lock_guard lock(mutex_);
    codes.push_back(message.code);
    switch (message.code) {
      case kSignalSoundIsMuted: reply.code = kSignalSoundIsMuted, reply.value1 = muted ? 1 : 0; break;
      case kSignalSoundMute: muted = message.value1 != 0, muteValues.push_back(message.value1); break;
      case kSignalSoundMovieVolume: reply.code = kSignalSoundMovieVolume, reply.value1 = movieVolume; break;
      case kSignalSoundGlobalVolume: reply.code = kSignalSoundGlobalVolume, reply.value1 = globalVolume; break;
      case kSignalDrawTextLines:
        subtitles.push_back({message.text, recorder_ ? recorder_->LastFrame() : -1, message.value1, message.value2});
        break;
      default: break;
    }
  }
  std::vector<TSubtitleDraw> Subtitles() {
    std::lock_guard lock(mutex_);
    return subtitles;
  }

  std::atomic<bool> muted{false};
  int movieVolume = 100;
  int globalVolume = 100;
  std::vector<int> codes;
  std::vector<int> muteValues;
  std::vector<TSubtitleDraw> subtitles;

 private:
  std::mutex mutex_;
  TMovieRecorder* recorder_;
};

class MovieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TComposedFileManager::CloseAll();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SetGraphics(&recorder_);
  }
  void TearDown() override {
    movie_.Stop();
    SetGraphics(nullptr);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    TComposedFileManager::CloseAll();
  }

  std::filesystem::path Clip(const std::string& name, const TMovieClip& clip) {
    const auto path = dir_ / name;
    std::string error;
    EXPECT_TRUE(WriteMovieClip(path, clip, error)) << error;
    return path;
  }
  TMovieRequest Request(const std::filesystem::path& path) { return Request(path.string()); }
  TMovieRequest Request(const std::string& file) {
    TMovieRequest request;
    request.file = file;
    request.sound = &signals_;
    request.subtitles = &signals_;
    return request;
  }
  // Runs passes until the movie ends; answers the passes taken, or -1 when
  // it was still playing after the timeout.
  int PlayToEnd(double timeout, const std::function<void(int pass)>& eachPass = {}) {
    const double start = MovieTimeNow();
    for (int pass = 1; MovieTimeNow() - start < timeout; ++pass) {
      if (eachPass) eachPass(pass);
      if (!movie_.Update()) return pass;
    }
    return -1;
  }
  // Runs the few passes that a pushed event may take to be handled: a pass
  // ends once it has shown a picture, and a picture whose refresh came
  // before the event (a busy machine queues several) leaves the event to the
  // next pass. True once the condition holds; false when the movie ended
  // first or the passes ran out.
  bool PassesUntil(const std::function<bool()>& condition) {
    for (int pass = 0; pass < 4; ++pass) {
      const bool playing = movie_.Update();
      if (condition()) return true;
      if (!playing) return false;
    }
    return false;
  }
  static void PushKey(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
  }
  static void PushWindowEvent(Uint8 what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    SDL_PushEvent(&event);
  }

  TScratchDir dir_;
  TMovieRecorder recorder_;
  TMovieSignals signals_{&recorder_};
  TMovie movie_;
};
