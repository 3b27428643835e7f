// What the engine makes heard, recorded by OpenAL Soft's wave-file writer:
// every format to its end at the right length and level, gapless loops,
// the fade curves, mute, the global volume and the balance. The writer runs
// in real time, so each test plays a second or two; ctest runs each in a
// process of its own, as the writer must be chosen before the device opens.
// Times of events are read from the device's clock, which counts the
// samples written, so a busy machine does not shift them.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "mmedialib/soundFFMPEG.h"
#include "mmedialib/soundFixtures.h"
#include "mmedialib/waveRecording.h"
#include "testsupport/log_capture.h"

namespace {

using synth::TFileFormat;
using namespace std::chrono_literals;

// Anything above this counts as sound: 40 dB below the test tone.
constexpr double kSoundThreshold = soundtest::kToneAmplitude / 100;

class SoundOutputTest : public testing::Test {
 protected:
  // The first sound opens the device: only then can the test tell whether
  // the writer is the one recording.
  bool StartedOnTheWaveWriter(int soundId) {
    if (!wave.DeviceIsWaveWriter()) return false;
    if (soundId < 0) ADD_FAILURE() << "the sound did not start";
    return soundId >= 0;
  }
  std::filesystem::path Fixture(const std::string& name, const synth::TPcm& pcm, TFileFormat format) {
    return soundtest::WriteFixture(dir.Path(), name, soundtest::EncodeOrFail(pcm, format));
  }
  // The standard tone for three seconds, looping, as a sound effect.
  int StartLongTone(int channels = 2) {
    const auto file = Fixture("long.wav", soundtest::TestTone(3.0, 44100, channels), TFileFormat::kWav);
    return engine->StartSound(file, 100, 0, true, kSoundEffect, false, 0);
  }
  // Ends every sound and the recording.
  soundtest::TRecording Finish() {
    engine.reset();
    soundtest::TRecording recording;
    EXPECT_TRUE(wave.Finish(recording));
    return recording;
  }
  // Calls UpdateFade every few ms until the fade is over.
  void RunFade(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    std::vector<std::string> lines;
    do {
      engine->UpdateFade(false);
      std::this_thread::sleep_for(3ms);
      lines.clear();
      engine->DumpSounds(lines);
    } while (lines.front().rfind("Current Sound Fade", 0) == 0 && std::chrono::steady_clock::now() < end);
  }

  soundtest::TWaveOutput wave;  // first: the engine's device must see its settings
  TScratchDir dir;
  std::unique_ptr<TSoundFFMPEG> engine = std::make_unique<TSoundFFMPEG>();
};

#define SKIP_UNLESS_RECORDING(id) \
  if (!StartedOnTheWaveWriter(id)) GTEST_SKIP() << "the wave writer is not this process's output"

struct TFormatCase {
  TFileFormat format;
  int channels;
};

class SoundOutputFormats : public SoundOutputTest, public testing::WithParamInterface<TFormatCase> {};

TEST_P(SoundOutputFormats, PlaysFromMemoryToItsEndAtTheRightLengthAndLevel) {
  const TFormatCase& c = GetParam();
  const int rate = c.channels == 6 ? 48000 : soundtest::RateFor(c.format);
  const auto file = Fixture("tone", soundtest::TestTone(1.0, rate, c.channels), c.format);
  const int id = engine->StartSound(file, 100, 0, false, kSoundEffect, false, 0);
  SKIP_UNLESS_RECORDING(id);
  const auto started = std::chrono::steady_clock::now();
  while (engine->IsSoundPlaying(id) && std::chrono::steady_clock::now() - started < 3s)
    std::this_thread::sleep_for(5ms);
  std::this_thread::sleep_for(100ms);
  const soundtest::TRecording recording = Finish();

  double startMs = 0, endMs = 0;
  ASSERT_TRUE(recording.FindSound(kSoundThreshold, startMs, endMs));
  EXPECT_NEAR(endMs - startMs, 1000, 60);
  // A stereo source is heard on its own side at full gain.
  for (int channel = 0; channel < 2; ++channel) {
    const double level = recording.Rms(channel, startMs + 200, endMs - 200);
    EXPECT_NEAR(soundtest::ToDecibels(level / soundtest::ToneRms(soundtest::kToneAmplitude)), 0.0, 0.5)
        << "channel " << channel;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, SoundOutputFormats,
                         testing::Values(TFormatCase{TFileFormat::kOggVorbis, 2}, TFormatCase{TFileFormat::kOggOpus, 2},
                                         TFormatCase{TFileFormat::kMp3, 2}, TFormatCase{TFileFormat::kFlac, 2},
                                         TFormatCase{TFileFormat::kWav, 2}, TFormatCase{TFileFormat::kM4a, 6}),
                         [](const testing::TestParamInfo<TFormatCase>& info) {
                           return std::string(synth::FormatName(info.param.format)) +
                                  std::to_string(info.param.channels);
                         });

TEST_F(SoundOutputTest, ALoopPlaysOnWithoutAGap) {
  // 220 whole cycles: the loop's seam continues the sine.
  const auto file = Fixture("loop.ogg", soundtest::TestTone(0.5, 44100, 2, 440, 0.0), TFileFormat::kOggVorbis);
  const int id = engine->StartSound(file, 100, 0, true, kSoundEffect, false, 0);
  SKIP_UNLESS_RECORDING(id);
  std::this_thread::sleep_for(1700ms);
  const soundtest::TRecording recording = Finish();

  double startMs = 0, endMs = 0;
  ASSERT_TRUE(recording.FindSound(kSoundThreshold, startMs, endMs));
  EXPECT_GT(endMs - startMs, 1500);
  const double full = soundtest::ToneRms(soundtest::kToneAmplitude);
  for (double t = startMs + 10; t < startMs + 1500; t += 5)
    ASSERT_GT(recording.Rms(0, t, t + 5), 0.8 * full) << "gap at " << t - startMs << " ms";
  // No jump at a seam: a 440 Hz sine of amplitude 0.5 moves at most 0.031
  // between samples.
  EXPECT_LT(recording.LargestStep(0, startMs + 10, startMs + 1500), 0.05);
}

TEST_F(SoundOutputTest, FadeOutFollowsTheLinearCurve) {
  const int id = StartLongTone();
  SKIP_UNLESS_RECORDING(id);
  std::this_thread::sleep_for(400ms);
  const double fadeMs = wave.DeviceClockMs();
  engine->StartFade(kFadeOut, 1000, true);
  RunFade(3s);
  EXPECT_EQ(engine->GetItemCount(), 0);
  std::this_thread::sleep_for(200ms);
  const soundtest::TRecording recording = Finish();

  double startMs = 0, endMs = 0;
  ASSERT_TRUE(recording.FindSound(kSoundThreshold, startMs, endMs));
  const double full = recording.Rms(0, startMs + 100, fadeMs - 50);
  ASSERT_GT(full, 0.0);
  // The fade's gain steps are heard from the next mixing period on (23 ms
  // at most) and the test's own steps may come late on a busy machine: the
  // best match within 30 ms is taken.
  double bestError = 1.0;
  for (double shift = 0; shift <= 30; shift += 2) {
    double worst = 0;
    for (int window = 0; window < 10; ++window) {
      const double from = 100.0 * window;
      // The RMS of the gain 1 - t/1000 over the window.
      double sum = 0;
      for (int ms = 0; ms < 100; ++ms) sum += std::pow(1.0 - (from + ms + 0.5) / 1000.0, 2);
      const double expected = std::sqrt(sum / 100);
      const double at = fadeMs + shift + from;
      worst = std::max(worst, std::fabs(recording.Rms(0, at, at + 100) / full - expected));
    }
    bestError = std::min(bestError, worst);
  }
  EXPECT_LT(bestError, 0.05);
  EXPECT_LT(recording.Rms(0, fadeMs + 1150, fadeMs + 1200), 0.01 * full);  // removed once faded
}

TEST_F(SoundOutputTest, CrossFadeCrossesAtItsMiddle) {
  const auto oldMusic = Fixture("old.wav", soundtest::TestTone(3.0, 44100, 2, 440), TFileFormat::kWav);
  const auto newMusic = Fixture("new.wav", soundtest::TestTone(3.0, 44100, 2, 660), TFileFormat::kWav);
  const int id = engine->StartSound(oldMusic, 100, 0, false, kSoundMusic, false, 0);
  SKIP_UNLESS_RECORDING(id);
  std::this_thread::sleep_for(300ms);
  // The new music starts silently; the old one is marked to fade out.
  engine->StartSound(newMusic, 100, 0, false, kSoundMusic, true, 0);
  const double fadeMs = wave.DeviceClockMs();
  engine->StartFade(kFadeToNew, 1000, false);
  RunFade(3s);
  std::this_thread::sleep_for(300ms);
  const soundtest::TRecording recording = Finish();

  double crossingMs = -1;
  for (double t = fadeMs - 100; t < fadeMs + 1100; t += 5) {
    if (recording.ToneAmplitude(0, 660, t, t + 20) >= recording.ToneAmplitude(0, 440, t, t + 20)) {
      crossingMs = t + 10 - fadeMs;
      break;
    }
  }
  // Heard from the next mixing period on: up to 23 ms late.
  EXPECT_NEAR(crossingMs, 510, 50);
  EXPECT_NEAR(recording.ToneAmplitude(0, 660, fadeMs + 1100, fadeMs + 1250), soundtest::kToneAmplitude, 0.03);
  EXPECT_LT(recording.ToneAmplitude(0, 440, fadeMs + 1100, fadeMs + 1250), 0.01);
}

TEST_F(SoundOutputTest, MuteIsSilence) {
  const int id = StartLongTone();
  SKIP_UNLESS_RECORDING(id);
  std::this_thread::sleep_for(300ms);
  const double muteMs = wave.DeviceClockMs();
  engine->MuteAll(true);
  std::this_thread::sleep_for(400ms);
  const double unmuteMs = wave.DeviceClockMs();
  engine->MuteAll(false);
  std::this_thread::sleep_for(300ms);
  const soundtest::TRecording recording = Finish();

  double startMs = 0, endMs = 0;
  ASSERT_TRUE(recording.FindSound(kSoundThreshold, startMs, endMs));
  // Silent from the next mixing period after the mute to the unmute.
  EXPECT_LT(recording.Rms(0, muteMs + 30, unmuteMs), 1e-5);
  const double full = soundtest::ToneRms(soundtest::kToneAmplitude);
  EXPECT_NEAR(recording.Rms(0, unmuteMs + 30, unmuteMs + 250) / full, 1.0, 0.06);
}

TEST_F(SoundOutputTest, GlobalVolumeFiftyIsSixDecibelsDownAlsoAfterANewSound) {
  engine->SetVolumes(-1, -1, -1, -1, 50);
  const auto first = Fixture("a.wav", soundtest::TestTone(3.0, 44100, 2, 440), TFileFormat::kWav);
  const auto second = Fixture("b.wav", soundtest::TestTone(3.0, 44100, 2, 660), TFileFormat::kWav);
  const int id = engine->StartSound(first, 100, 0, true, kSoundEffect, false, 0);
  SKIP_UNLESS_RECORDING(id);
  std::this_thread::sleep_for(400ms);
  const double secondMs = wave.DeviceClockMs();
  engine->StartSound(second, 100, 0, true, kSoundGlobal, false, 0);
  std::this_thread::sleep_for(400ms);
  const soundtest::TRecording recording = Finish();

  double startMs = 0, endMs = 0;
  ASSERT_TRUE(recording.FindSound(kSoundThreshold, startMs, endMs));
  auto decibels = [&](double frequency, double from, double to) {
    return soundtest::ToDecibels(recording.ToneAmplitude(0, frequency, from, to) / soundtest::kToneAmplitude);
  };
  EXPECT_NEAR(decibels(440, startMs + 100, secondMs - 20), -6.02, 0.5);
  // The new sound leaves the listener at the global volume: both at -6 dB,
  // the global one too (the global volume counts once).
  EXPECT_NEAR(decibels(440, secondMs + 100, secondMs + 350), -6.02, 0.5);
  EXPECT_NEAR(decibels(660, secondMs + 100, secondMs + 350), -6.02, 0.5);
}

TEST_F(SoundOutputTest, BalancePlacesAMonoSound) {
  const int id = StartLongTone(1);
  SKIP_UNLESS_RECORDING(id);
  std::this_thread::sleep_for(400ms);
  const double movedMs = wave.DeviceClockMs();
  engine->SetSoundProperties(id, 100, 100, kSoundEffect, true, false);
  std::this_thread::sleep_for(300ms);
  const soundtest::TRecording recording = Finish();

  double startMs = 0, endMs = 0;
  ASSERT_TRUE(recording.FindSound(kSoundThreshold, startMs, endMs));
  const double left = recording.Rms(0, startMs + 50, movedMs);
  const double right = recording.Rms(1, startMs + 50, movedMs);
  EXPECT_NEAR(left / right, 1.0, 0.02);  // centred
  EXPECT_LT(recording.Rms(0, movedMs + 30, movedMs + 250), 0.1 * recording.Rms(1, movedMs + 30, movedMs + 250));
}

}  // namespace
