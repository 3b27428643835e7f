// The movie's sound level and what happens to the game's sounds by movie
// kind.
#include "mmedialib/movieVolume.h"

#include <gtest/gtest.h>

#include "mmedialib/movieKind.h"
#include "movieTestSupport.h"
#include "testsupport/recording_sound.h"

TEST(MovieVolume, GainIsTheLowerOfMovieAndGlobalVolumeAtMostOne) {
  struct Case {
    int movie;
    int global;
    float gain;
  };
  // Each row is movie volume, global volume and the expected gain. For example, 80 and 30 expect
  // 0.3, the lower of the two over 100. 150 and 120 stop at 1, and -5 stops at 0.
  const std::vector<Case> cases = {{100, 100, 1.0f}, {50, 80, 0.5f}, {80, 30, 0.3f}, {0, 100, 0.0f},
                                   {150, 120, 1.0f}, {-5, 100, 0.0f}};
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(MovieGainOf(c.movie, c.global), c.gain) << c.movie << " " << c.global;
    // The same volumes, given as replies to TMovieSignals' volume signals, must give the same gain
    // through AskMovieGain.
    TMovieSignals sound;
    sound.movieVolume = c.movie;
    sound.globalVolume = c.global;
    EXPECT_FLOAT_EQ(AskMovieGain(&sound), c.gain);
  }
  // Without a sound receiver there is nobody to ask, and the gain is full.
  EXPECT_FLOAT_EQ(AskMovieGain(nullptr), 1.0f);
  // TSilent answers every signal with code 0, so no volume reply ever comes back.
  struct TSilent : TSignalSlot {
    void OnSignal(const TSignalMessage&, TSignalMessage& reply) override { reply.code = 0; }
  } silent;
  EXPECT_FLOAT_EQ(AskMovieGain(&silent), 1.0f) << "volumes nobody answers count as full";
}

TEST(MovieVolume, TheSourceMakesUpWhatTheListenerDoesNotCarry) {
  // The listener carries the global volume: heard = source gain x listener.
  struct Case {
    float heard;
    float listener;
    float source;
  };
  // The source gain is heard over listener. For example, 0.5 over 0.8 gives 0.625. When the
  // listener is already quieter than the wanted level (0.9 over 0.5), the source stays at 1. A
  // silent listener gives 0.
  const std::vector<Case> cases = {{1.0f, 1.0f, 1.0f},  {0.5f, 0.8f, 0.625f}, {0.3f, 0.3f, 1.0f},
                                   {0.0f, 1.0f, 0.0f},  {0.5f, 0.0f, 0.0f},   {0.9f, 0.5f, 1.0f}};
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(MovieSourceGain(c.heard, c.listener), c.source) << c.heard << " " << c.listener;
  // Movie 50, global 80: the listener at 0.8 and the source at 0.625 give 0.5.
  EXPECT_FLOAT_EQ(MovieSourceGain(MovieGainOf(50, 80), 0.8f) * 0.8f, 0.5f);
}

TEST(MovieKind, GameSoundsArePausedStoppedOrResumedByKind) {
  struct Case {
    int kind;
    std::vector<std::string> before;
    std::vector<std::string> after;
  };
  // Each kind lists the recorded calls expected before the movie and after it. Only the
  // pause-and-resume kind undoes anything afterwards.
  const std::vector<Case> cases = {
      {kMoviePausesSounds, {"pause all"}, {}},
      {kMoviePausesAndResumesSounds, {"pause all"}, {"resume all"}},
      {kMovieKeepsSounds, {}, {}},
      {kMovieStopsSounds, {"stop all"}, {}},
  };
  for (const auto& c : cases) {
    TRecordingSound sound;
    QuietSoundsForMovie(&sound, c.kind);
    EXPECT_EQ(sound.calls, c.before) << "kind " << c.kind;
    sound.Clear();
    RestoreSoundsAfterMovie(&sound, c.kind);
    EXPECT_EQ(sound.calls, c.after) << "kind " << c.kind;
  }
  // Both calls must accept a null sound engine and simply return.
  QuietSoundsForMovie(nullptr, kMovieStopsSounds);
  RestoreSoundsAfterMovie(nullptr, kMoviePausesAndResumesSounds);
}
