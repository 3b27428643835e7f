// A stream whose refill comes late: the source plays out the buffer it had
// while the other one is being refilled, and stops. The stream must go on
// with what follows, not start its queue over with the buffer just heard.
// OpenAL's queueing call is wrapped here so that, when a test asks, it holds
// the refilled buffer back until its source has stopped: the moment a busy
// machine can pick, made at will.
#include <AL/al.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>

#include "mmedialib/soundFFMPEG.h"
#include "mmedialib/soundFixtures.h"
#include "mmedialib/waveRecording.h"
#include "testsupport/scratch_dir.h"

namespace {

// Set by the test, taken by the next queueing of one buffer.
std::atomic<bool> holdNextRefill{false};

}  // namespace

// Every buffer the engine queues passes through here; unless a test armed
// the hold, straight on to OpenAL.
extern "C" void alSourceQueueBuffers(ALuint source, ALsizei count, const ALuint* buffers) {
  using TQueue = void (*)(ALuint, ALsizei, const ALuint*);
  static const auto queue = reinterpret_cast<TQueue>(dlsym(RTLD_NEXT, "alSourceQueueBuffers"));
  if (count == 1 && holdNextRefill.exchange(false)) {
    // Not on the writer's clock: reading it takes the lock the writer
    // mixes under, from inside the engine's streaming pass.
    soundtest::WaitUntil([source] {
      ALint state = AL_PLAYING;
      alGetSourcei(source, AL_SOURCE_STATE, &state);
      return state != AL_PLAYING;
    });
  }
  queue(source, count, buffers);
}

namespace {

TEST(SoundStream, ASourceThatRanDryDuringARefillRepeatsNothing) {
  soundtest::TWaveOutput wave;
  TScratchDir dir;
  const auto file = soundtest::WriteFixture(
      dir.Path(), "tone.wav", soundtest::EncodeOrFail(soundtest::TestTone(1.0), synth::TFileFormat::kWav));
  auto engine = std::make_unique<TSoundFFMPEG>();
  const int id = engine->StartSound(file, 100, 0, false, kSoundEffect, false, 0);
  ASSERT_TRUE(wave.DeviceIsWaveWriter());
  ASSERT_GE(id, 0);
  // The first refill, for the second buffer of sound, comes once the source
  // played its first two.
  holdNextRefill = true;
  EXPECT_TRUE(soundtest::WaitOnWriter([&] { return !engine->IsSoundPlaying(id); }, 5000)) << "it never ended";
  EXPECT_FALSE(holdNextRefill) << "no refill was held";
  engine.reset();
  soundtest::TRecording recording;
  ASSERT_TRUE(wave.Finish(recording));
  // One second of tone, with no buffer heard twice.
  EXPECT_NEAR(recording.SoundingMs(soundtest::kToneAmplitude / 100), 1000, 20);
}

}  // namespace
