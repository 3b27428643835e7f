// A stream whose source runs dry: the source plays out every buffer it was
// given and stops before anyone looks. Whoever starts it again must go on
// with what follows, not start the queue over with buffers already heard.
// The engine tests hold the streaming thread inside OpenAL's unqueueing or
// queueing call until the source has stopped (openalHolds.h); the stream
// tests take the streaming thread's place themselves and let the source run
// dry between its steps.
#include <gtest/gtest.h>

#include <functional>

#include "mmedialib/openalHolds.h"
#include "mmedialib/soundFFMPEG.h"
#include "mmedialib/soundFixtures.h"
#include "mmedialib/soundStream.h"
#include "mmedialib/waveRecording.h"
#include "testsupport/scratch_dir.h"

namespace {

using soundtest::TRefillHold;

// Anything above this counts as sound: 40 dB below the test tone.
constexpr double kSoundThreshold = soundtest::kToneAmplitude / 100;

struct THoldCase {
  const char* name;
  TRefillHold hold;
};

void PrintTo(const THoldCase& c, std::ostream* os) { *os << c.name; }

class SoundStreamRefill : public testing::TestWithParam<THoldCase> {};

TEST_P(SoundStreamRefill, ASourceThatRanDryRepeatsNothing) {
  soundtest::TWaveOutput wave;
  TScratchDir dir;
  const auto file = soundtest::WriteFixture(
      dir.Path(), "tone.wav", soundtest::EncodeOrFail(soundtest::TestTone(1.0), synth::TFileFormat::kWav));
  auto engine = std::make_unique<TSoundFFMPEG>();
  const int id = engine->StartSound(file, 100, 0, false, kSoundEffect, false, 0);
  ASSERT_TRUE(wave.DeviceIsWaveWriter());
  ASSERT_GE(id, 0);
  // The first refill, for the second buffer of sound, comes once the source
  // played its first one.
  soundtest::HoldNextRefill(GetParam().hold);
  EXPECT_TRUE(soundtest::WaitOnWriter([&] { return !engine->IsSoundPlaying(id); }, 5000)) << "it never ended";
  EXPECT_TRUE(soundtest::RefillHoldTaken()) << "no refill was held";
  engine.reset();
  soundtest::TRecording recording;
  ASSERT_TRUE(wave.Finish(recording));
  // One second of tone, with no buffer heard twice and none left out.
  EXPECT_NEAR(recording.SoundingMs(kSoundThreshold), 1000, 20);
}

INSTANTIATE_TEST_SUITE_P(HeldRefills, SoundStreamRefill,
                         testing::Values(THoldCase{"WhileItDecodes", TRefillHold::kWhileRefilling},
                                         THoldCase{"OnceItIsQueued", TRefillHold::kOnceQueued}),
                         [](const testing::TestParamInfo<THoldCase>& info) { return info.param.name; });

// One pass of the streaming thread over the stream.
void StreamingPass(soundengine::Stream& stream) {
  if (stream.Update() && !stream.IsSourcePlaying()) stream.Play();
}

void WaitUntilDry(const soundengine::Stream& stream) {
  ASSERT_TRUE(soundtest::WaitOnWriter([&] { return !stream.IsSourcePlaying(); }, 5000)) << "it never ran dry";
}

struct TDryCase {
  const char* name;
  // Plays the started stream on, letting its source run dry at some step.
  std::function<void(soundengine::Stream&)> runDry;
};

void PrintTo(const TDryCase& c, std::ostream* os) { *os << c.name; }

class SoundStreamDry : public testing::TestWithParam<TDryCase> {};

TEST_P(SoundStreamDry, IsStartedAgainAfterWhatWasHeard) {
  soundtest::TWaveOutput wave;
  ASSERT_TRUE(wave.DeviceIsWaveWriter());
  const std::vector<uint8_t> bytes =
      soundtest::EncodeOrFail(soundtest::TestTone(1.0), synth::TFileFormat::kWav);
  {
    soundengine::Stream stream(bytes.data(), bytes.size(), false, "tone.wav");
    ASSERT_TRUE(stream.HasSource());
    stream.SetGain(1.0f);
    stream.Start();
    GetParam().runDry(stream);
    EXPECT_TRUE(soundtest::WaitOnWriter(
        [&] {
          StreamingPass(stream);
          return stream.GetState() == soundengine::kStreamStopped;
        },
        5000))
        << "it never ended";
  }
  soundtest::TRecording recording;
  ASSERT_TRUE(wave.Finish(recording));
  EXPECT_NEAR(recording.SoundingMs(kSoundThreshold), 1000, 20);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, SoundStreamDry,
    testing::Values(
        // The pass found the source playing; it ran dry before the pass
        // asked whether to start it again.
        TDryCase{"BetweenUpdateAndPlay",
                 [](soundengine::Stream& stream) {
                   ASSERT_TRUE(stream.Update());
                   WaitUntilDry(stream);
                   stream.Play();
                 }},
        // Paused after it ran dry, before any pass: pausing a stopped source
        // leaves it stopped with its queue, and resuming starts it.
        TDryCase{"ThenPausedAndResumed",
                 [](soundengine::Stream& stream) {
                   WaitUntilDry(stream);
                   stream.Pause();
                   stream.Start();
                 }},
        // The last buffers were queued and the pass found them playing; they
        // ended before it asked whether to start the source again.
        TDryCase{"AtTheEnd",
                 [](soundengine::Stream& stream) {
                   ASSERT_TRUE(soundtest::WaitOnWriter(
                       [&] {
                         StreamingPass(stream);
                         return stream.HasEnded();
                       },
                       5000));
                   // Already heard to its end (a late test): nothing left to catch.
                   if (!stream.Update()) return;
                   WaitUntilDry(stream);
                   stream.Play();
                 }}),
    [](const testing::TestParamInfo<TDryCase>& info) { return info.param.name; });

}  // namespace
