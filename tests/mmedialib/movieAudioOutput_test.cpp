// What the movie makes heard, recorded by OpenAL Soft's wave-file writer
// and set against the pictures drawn on the writer's own clock: sound and
// pictures together, muting when the window loses the focus, and the audio
// track of the game's language.
#include "mmedialib/movieAudioOutput.h"

#include <gtest/gtest.h>

#include "mmedialib/openalHolds.h"
#include "movieAvOffset.h"
#include "movieTestSupport.h"
#include "movieWaveOutput.h"

namespace {
// A tone sample counts as sound above this (the tones peak at 16383).
constexpr int kLoud = 4000;
}  // namespace

class MovieSoundTest : public MovieTest {
 protected:
  void SetUp() override {
    MovieTest::SetUp();
    ASSERT_TRUE(wave_.Open()) << "OpenAL plays through another output in this process";
  }
  TMovieWaveOutput wave_;
};

TEST_F(MovieSoundTest, FlashAndBeepComeOutTogether) {
  const TAvOffset played = MeasureAvOffset(Clip("flash.mkv", AvOffsetClip()));
  ASSERT_TRUE(played.error.empty()) << played.error;
  ASSERT_GE(played.beep, 0) << "the beep was not heard";
  ASSERT_GT(played.offsetsMs.size(), 25u) << "most pictures were not shown";
  // Pictures follow the audio clock up to the synchronisation threshold.
  EXPECT_NEAR(played.MedianOffsetMs(), 0, 40) << "beep at " << played.beep << " s of the recording";
}

TEST_F(MovieSoundTest, LosingTheFocusMutesTheMovieWithinAFrame) {
  TMovieClip clip;
  clip.frames = 38;
  clip.audio.push_back({"", 440, 0, 1e9, 1.5});
  ASSERT_TRUE(movie_.PlayCutScene(Request(Clip("focus.mkv", clip))));
  // The host hears of the event once the movie has handled it: from there
  // on the muting is the movie's own doing, however late a busy machine
  // let the main thread come to the event.
  double handled = 0;
  movie_.SetHostEventHandler([&](const SDL_Event& event) {
    if (handled == 0 && event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
      handled = TMovieWaveOutput::Now();
  });
  double lost = 0;
  ASSERT_GT(PlayToEnd(10.0, [&](int) {
              if (lost == 0 && recorder_.LastFrame() >= 15) {
                lost = TMovieWaveOutput::Now();
                PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
              }
            }),
            0);
  ASSERT_TRUE(wave_.Finish());
  ASSERT_GT(lost, 0);
  ASSERT_GE(handled, lost) << "the focus loss never reached the host";
  const size_t lostAt = static_cast<size_t>(lost * wave_.rate);
  ASSERT_LT(lostAt, wave_.left.size());
  const long loudBefore = wave_.LastLoud(lostAt, kLoud);
  ASSERT_GE(loudBefore, 0);
  EXPECT_GT(wave_.TimeOf(static_cast<size_t>(loudBefore)), lost - 0.1) << "the tone played until the focus went";
  const long lastLoud = wave_.LastLoud(wave_.left.size(), kLoud);
  EXPECT_LT(wave_.TimeOf(static_cast<size_t>(lastLoud)) - handled, 0.040)
      << "one frame at 25 pictures a second after the movie handled the focus loss";
  EXPECT_EQ(signals_.muteValues, std::vector<int>{1});
}

// The audio thread is held once it queued a buffer, until the source has
// played all it had and stopped: started again, it must go on after what
// was heard.
TEST_F(MovieSoundTest, ASoundThatRanDryRepeatsNothing) {
  TMovieClip clip;
  clip.frames = 0;
  clip.audio.push_back({"", 440, 0, 1e9, 1.0});
  ASSERT_TRUE(movie_.PlayCutScene(Request(Clip("dry.mkv", clip))));
  // Well into the sound, so the hold takes a refill of a playing source.
  const double start = TMovieWaveOutput::Now();
  bool armed = false;
  ASSERT_GT(PlayToEnd(10.0, [&](int) {
              if (!armed && TMovieWaveOutput::Now() > start + 0.3) {
                soundtest::HoldNextRefill(soundtest::TRefillHold::kOnceQueued);
                armed = true;
              }
            }),
            0);
  ASSERT_TRUE(wave_.Finish());
  EXPECT_TRUE(soundtest::RefillHoldTaken()) << "no refill was held";
  EXPECT_NEAR(wave_.SoundingSeconds(), 1.0, 0.02);
}

TEST_F(MovieSoundTest, AudioTrackOfTheGamesLanguagePlays) {
  TMovieClip clip;
  clip.frames = 0;
  clip.audio.push_back({"eng", 440, 0, 1e9, 0.6});
  clip.audio.push_back({"deu", 880, 0, 1e9, 0.6, 6});  // five-point-one, mixed down
  const auto path = Clip("languages.mkv", clip);
  struct Case {
    std::string language;
    double frequency;
  };
  const std::vector<Case> cases = {{"ger", 880}, {"de", 880}, {"eng", 440}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    if (!wave_.left.empty()) {
      ASSERT_TRUE(wave_.Open());
    }
    TMovieRequest request = Request(path);
    request.audioLanguage = c.language;
    ASSERT_TRUE(movie_.PlayCutScene(request));
    ASSERT_GT(PlayToEnd(10.0), 0);
    ASSERT_TRUE(wave_.Finish());
    const long start = wave_.FirstLoud(0, kLoud);
    ASSERT_GE(start, 0) << "nothing was heard";
    const size_t from = static_cast<size_t>(start) + wave_.rate / 20;
    EXPECT_NEAR(wave_.Frequency(from, from + wave_.rate / 4), c.frequency, 20);
  }
}
