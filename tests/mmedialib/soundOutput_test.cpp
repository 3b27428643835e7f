// What the engine makes heard, recorded by OpenAL Soft's wave-file writer:
// every format to its end at the right length and level, gapless loops,
// the fade curves, mute, the global volume and the balance. The writer runs
// in real time, so each test plays a second or two. Everything is timed on
// the writer's clock, which counts the samples written, and fades run on
// it too, so a busy machine does not shift one against the other: a change
// is stamped before and after the call that makes it, and what is heard is
// checked on the safe side of the stamps. A writer that fell behind catches
// up in a burst that can empty the engine's buffers, each source's at its
// own moment: the silent pause, or the gap in one sound, that leaves is no
// fault of the engine, and the levels are measured around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "mmedialib/soundFFMPEG.h"
#include "mmedialib/soundFixtures.h"
#include "mmedialib/soundStream.h"
#include "mmedialib/waveRecording.h"
#include "testsupport/log_capture.h"
#include "testsupport/scratch_dir.h"

namespace {

using synth::TFileFormat;
using namespace std::chrono_literals;

// Anything above this counts as sound: 40 dB below the test tone.
constexpr double kSoundThreshold = soundtest::kToneAmplitude / 100;
// A change made at some point of the writer's clock is heard from the next
// mixing period on (256 samples, 6 ms); a little more for the source's own
// update.
constexpr double kHeardWithinMs = 12;

// Writer times (ms) just before and just after a call that changes what is
// heard.
struct TStamps {
  double before;
  double after;
};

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
  // Lets the writer write this much more.
  static void Record(std::chrono::milliseconds ms) {
    EXPECT_TRUE(soundtest::LetWriterWrite(static_cast<double>(ms.count()))) << "the writer stalled";
  }
  template <typename Call>
  static TStamps Stamped(Call call) {
    const double before = soundtest::DeviceClockMs();
    call();
    return {before, soundtest::DeviceClockMs()};
  }
  // Calls UpdateFade every few ms until the fade is over (or the writer
  // wrote that much more: a fade that never ends); answers each call's
  // stamps, the last being the one that ended the fade.
  std::vector<TStamps> RunFade(std::chrono::milliseconds limit) {
    std::vector<TStamps> updates;
    soundtest::WaitOnWriter(
        [&] {
          updates.push_back(Stamped([this] { engine->UpdateFade(false); }));
          std::vector<std::string> lines;
          engine->DumpSounds(lines);
          return lines.front().rfind("Current Sound Fade", 0) != 0;
        },
        static_cast<double>(limit.count()));
    return updates;
  }

  soundtest::TWaveOutput wave;  // first: the recording starts afresh
  TScratchDir dir;
  std::unique_ptr<TSoundFFMPEG> engine = std::make_unique<TSoundFFMPEG>();
};

#define ASSERT_RECORDING(id) ASSERT_TRUE(StartedOnTheWaveWriter(id)) << "the wave writer is not this process's output"

// How far into a fade (ms) a fade update may have been, from the fade's
// start and the update's stamps: the fade's stopwatch runs on the writer's
// clock.
double EarliestFadeTime(const TStamps& start, const TStamps& update) { return update.before - start.after; }
double LatestFadeTime(const TStamps& start, const TStamps& update) { return update.after - start.before; }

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
  ASSERT_RECORDING(id);
  ASSERT_TRUE(soundtest::WaitOnWriter([&] { return !engine->IsSoundPlaying(id); }, 3000)) << "it never ended";
  Record(100ms);
  const soundtest::TRecording recording = Finish();

  double startMs = 0, endMs = 0;
  ASSERT_TRUE(recording.FindSound(kSoundThreshold, startMs, endMs));
  EXPECT_NEAR(recording.SoundingMs(kSoundThreshold), 1000, 20);
  // A stereo source is heard on its own side at full gain.
  for (int channel = 0; channel < 2; ++channel) {
    const double level = recording.SoundingRms(channel, startMs + 200, endMs - 200, kSoundThreshold);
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
  ASSERT_RECORDING(id);
  Record(1700ms);
  const soundtest::TRecording recording = Finish();

  double startMs = 0, endMs = 0;
  ASSERT_TRUE(recording.FindSound(kSoundThreshold, startMs, endMs));
  EXPECT_GT(endMs - startMs, 1500);
  // A pause can only come from buffers that ran dry, so it follows a whole
  // buffer of sound (4096 stereo samples); a seam lies inside a buffer.
  const double bufferMs = 1000.0 * soundengine::Stream::kBufferBytes / 4 / 44100;
  const auto pauses = recording.Pauses(kSoundThreshold);
  for (const auto& pause : pauses) {
    const double intoBuffer = std::remainder(pause.playedMs, bufferMs);
    EXPECT_LT(std::fabs(intoBuffer), 2.0) << "a pause " << pause.playedMs << " ms into the sound";
  }
  // Between pauses the tone is whole: no dip, and no jump at a seam (a 440
  // Hz sine of amplitude 0.5 moves at most 0.031 between samples).
  const double full = soundtest::ToneRms(soundtest::kToneAmplitude);
  double from = startMs + 10;
  for (size_t next = 0; from < startMs + 1500; ++next) {
    const double to = next < pauses.size() ? std::min(pauses[next].fileMs - 5, startMs + 1500) : startMs + 1500;
    for (double t = from; t + 5 <= to; t += 5)
      ASSERT_GT(recording.Rms(0, t, t + 5), 0.8 * full) << "gap at " << t - startMs << " ms";
    EXPECT_LT(recording.LargestStep(0, from, to), 0.05) << "between " << from - startMs << " and " << to - startMs;
    if (next >= pauses.size()) break;
    from = pauses[next].endMs + 5;
  }
}

TEST_F(SoundOutputTest, FadeOutFollowsTheLinearCurve) {
  const int id = StartLongTone();
  ASSERT_RECORDING(id);
  soundtest::TWriterClock clock;
  Record(400ms);
  const TStamps start = Stamped([this] { engine->StartFade(kFadeOut, 1000, true); });
  const std::vector<TStamps> updates = RunFade(3s);
  EXPECT_EQ(engine->GetItemCount(), 0);
  Record(200ms);
  const soundtest::TRecording recording = Finish();

  double startMs = 0, endMs = 0;
  ASSERT_TRUE(recording.FindSound(kSoundThreshold, startMs, endMs));
  const double full = recording.SoundingRms(0, startMs + 100, start.before - 50, kSoundThreshold);
  ASSERT_GT(full, 0.0);
  // Each 25 ms of the fade sounds between the gains 1 - t/1000 of the last
  // update surely heard before it and of the first update after it.
  // A stretch inside a pause (sound follows it) shows no level at all.
  auto gainAt = [](double fadeMs) { return std::clamp(1.0 - fadeMs / 1000.0, 0.0, 1.0); };
  const auto pauses = recording.Pauses(kSoundThreshold);
  for (double from = start.after + kHeardWithinMs; from < start.before + 900; from += 25) {
    const double to = from + 25;
    if (std::any_of(pauses.begin(), pauses.end(), [&](const auto& p) { return p.fileMs <= from && to <= p.endMs; }))
      continue;
    double highest = 1.0, lowest = 0.0;
    for (const TStamps& update : updates) {
      if (update.after + kHeardWithinMs <= from) highest = gainAt(EarliestFadeTime(start, update));
      if (update.before >= to) {
        lowest = gainAt(LatestFadeTime(start, update));
        break;
      }
    }
    const double level = recording.SoundingRms(0, from, to, kSoundThreshold) / full;
    EXPECT_GE(level, lowest - 0.03) << "at " << from - start.before << " ms of the fade";
    EXPECT_LE(level, highest + 0.03) << "at " << from - start.before << " ms of the fade";
  }
  // Removed by the update that found the fade over.
  ASSERT_FALSE(updates.empty());
  const double removed = updates.back().after + kHeardWithinMs;
  EXPECT_LT(recording.Rms(0, removed, removed + 50), 0.01 * full);
}

TEST_F(SoundOutputTest, CrossFadeCrossesAtItsMiddle) {
  const auto oldMusic = Fixture("old.wav", soundtest::TestTone(3.0, 44100, 2, 440), TFileFormat::kWav);
  const auto newMusic = Fixture("new.wav", soundtest::TestTone(3.0, 44100, 2, 660), TFileFormat::kWav);
  const int id = engine->StartSound(oldMusic, 100, 0, false, kSoundMusic, false, 0);
  ASSERT_RECORDING(id);
  soundtest::TWriterClock clock;
  Record(300ms);
  // The new music starts silently; the old one is marked to fade out.
  engine->StartSound(newMusic, 100, 0, false, kSoundMusic, true, 0);
  const TStamps start = Stamped([this] { engine->StartFade(kFadeToNew, 1000, false); });
  const std::vector<TStamps> updates = RunFade(3s);
  Record(300ms);
  const soundtest::TRecording recording = Finish();

  // Each music's level in 20 ms windows every 2 ms. The old music only falls
  // and the new one only rises, while a pause, or a gap in one of them (each
  // source runs dry on its own), only takes sound away: a window that shows
  // less of the old music than a later one, or less of the new one than an
  // earlier one, lies in such a gap and tells nothing of where they cross.
  // Nor does one that holds the edge of a gap, where a source stopped or
  // started in mid-wave and its broken tone spills into the other's.
  constexpr double kStepMs = 2;
  struct TWindow {
    double centre, older, newer;
    bool clear;
  };
  const std::vector<double> breaks = recording.Breaks(0, 0.02);
  std::vector<TWindow> windows;
  for (double t = start.before - 90; t < start.after + 1110; t += kStepMs) {
    const auto next = std::lower_bound(breaks.begin(), breaks.end(), t - 10);
    const bool whole = next == breaks.end() || *next > t + 10;
    windows.push_back({t, recording.ToneAmplitudeAround(0, 440, t), recording.ToneAmplitudeAround(0, 660, t), whole});
  }
  double loudestNewer = 0, loudestOlder = 0;
  for (TWindow& window : windows) {
    if (!window.clear) continue;
    window.clear = window.newer >= loudestNewer - kSoundThreshold;
    loudestNewer = std::max(loudestNewer, window.newer);
  }
  for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
    if (!window->clear) continue;
    window->clear = window->older >= loudestOlder - kSoundThreshold;
    loudestOlder = std::max(loudestOlder, window->older);
  }
  // The first window with the new music the louder, and the last before it
  // with the old one the louder: neighbours, unless a gap hides where in
  // between the two crossed.
  double olderHeard = -1, newerHeard = -1;
  for (const TWindow& window : windows) {
    if (!window.clear) continue;
    if (window.newer >= window.older) {
      newerHeard = window.centre;
      break;
    }
    olderHeard = window.centre;
  }
  ASSERT_GE(newerHeard, 0) << "the new music never got the louder";
  ASSERT_GE(olderHeard, 0) << "the old music was never the louder";
  // Halfway: not before an update that may have been 500 ms into the fade,
  // and heard once an update surely was (give or take the 20 ms measure).
  double earliest = -1, latest = -1;
  for (const TStamps& update : updates) {
    if (earliest < 0 && LatestFadeTime(start, update) >= 500) earliest = update.before;
    if (latest < 0 && EarliestFadeTime(start, update) >= 500) latest = update.after + kHeardWithinMs;
  }
  ASSERT_GE(latest, 0) << "the fade never got halfway";
  EXPECT_GE(newerHeard, earliest - 10);
  EXPECT_LE(olderHeard + kStepMs, latest + 10);
  const double over = updates.back().after + kHeardWithinMs;
  EXPECT_NEAR(recording.SteadyToneAmplitude(0, 660, over, over + 150), soundtest::kToneAmplitude, 0.03);
  EXPECT_LT(recording.ToneAmplitude(0, 440, over, over + 150), 0.01);
}

TEST_F(SoundOutputTest, MuteIsSilence) {
  const int id = StartLongTone();
  ASSERT_RECORDING(id);
  Record(300ms);
  const TStamps mute = Stamped([this] { engine->MuteAll(true); });
  Record(400ms);
  const TStamps unmute = Stamped([this] { engine->MuteAll(false); });
  Record(300ms);
  const soundtest::TRecording recording = Finish();

  double startMs = 0, endMs = 0;
  ASSERT_TRUE(recording.FindSound(kSoundThreshold, startMs, endMs));
  EXPECT_LT(recording.Rms(0, mute.after + kHeardWithinMs, unmute.before), 1e-5);
  const double full = soundtest::ToneRms(soundtest::kToneAmplitude);
  const double from = unmute.after + kHeardWithinMs;
  EXPECT_NEAR(recording.SoundingRms(0, from, from + 250, kSoundThreshold) / full, 1.0, 0.06);
}

TEST_F(SoundOutputTest, GlobalVolumeFiftyIsSixDecibelsDownAlsoAfterANewSound) {
  engine->SetVolumes(-1, -1, -1, -1, 50);
  const auto first = Fixture("a.wav", soundtest::TestTone(3.0, 44100, 2, 440), TFileFormat::kWav);
  const auto second = Fixture("b.wav", soundtest::TestTone(3.0, 44100, 2, 660), TFileFormat::kWav);
  const int id = engine->StartSound(first, 100, 0, true, kSoundEffect, false, 0);
  ASSERT_RECORDING(id);
  Record(400ms);
  const TStamps secondStart = Stamped([&] { engine->StartSound(second, 100, 0, true, kSoundGlobal, false, 0); });
  Record(400ms);
  const soundtest::TRecording recording = Finish();

  double startMs = 0, endMs = 0;
  ASSERT_TRUE(recording.FindSound(kSoundThreshold, startMs, endMs));
  auto decibels = [&](double frequency, double from, double to) {
    return soundtest::ToDecibels(recording.SteadyToneAmplitude(0, frequency, from, to) / soundtest::kToneAmplitude);
  };
  EXPECT_NEAR(decibels(440, startMs + 100, secondStart.before - 20), -6.02, 0.5);
  // The new sound leaves the listener at the global volume: both at -6 dB,
  // the global one too (the global volume counts once).
  const double from = secondStart.after + 100;
  EXPECT_NEAR(decibels(440, from, from + 250), -6.02, 0.5);
  EXPECT_NEAR(decibels(660, from, from + 250), -6.02, 0.5);
}

TEST_F(SoundOutputTest, BalancePlacesAMonoSound) {
  const int id = StartLongTone(1);
  ASSERT_RECORDING(id);
  Record(400ms);
  const TStamps move = Stamped([&] { engine->SetSoundProperties(id, 100, 100, kSoundEffect, true, false); });
  Record(300ms);
  const soundtest::TRecording recording = Finish();

  double startMs = 0, endMs = 0;
  ASSERT_TRUE(recording.FindSound(kSoundThreshold, startMs, endMs));
  auto level = [&](int channel, double from, double to) {
    return recording.SoundingRms(channel, from, to, kSoundThreshold);
  };
  EXPECT_NEAR(level(0, startMs + 50, move.before) / level(1, startMs + 50, move.before), 1.0, 0.02);  // centred
  const double from = move.after + kHeardWithinMs;
  EXPECT_LT(level(0, from, from + 250), 0.1 * level(1, from, from + 250));
}

}  // namespace
