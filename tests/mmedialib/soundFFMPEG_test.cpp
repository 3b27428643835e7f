// The sound engine on the suite's output, the wave-file writer (which plays
// in real time, like a sound card; nobody listens here): ids and reuse, failures, finished sounds, music, properties,
// volumes, fades and the listing.
#include "mmedialib/soundFFMPEG.h"

#include <gtest/gtest.h>

#include <cmath>

#include "baselib/composedfile.h"
#include "baselib/composedfileManager.h"
#include "baselib/membuf.h"
#include "mmedialib/audioDevice.h"
#include "mmedialib/soundFixtures.h"
#include "mmedialib/openalObjects.h"
#include "mmedialib/waveRecording.h"
#include "testsupport/fixed_clock.h"
#include "testsupport/log_capture.h"
#include "testsupport/scratch_dir.h"

namespace {

using synth::TFileFormat;

class SoundEngineTest : public testing::Test {
 protected:
  void SetUp() override {
    shortWav = soundtest::WriteFixture(dir.Path(), "short.wav",
                                       soundtest::EncodeOrFail(soundtest::TestTone(0.15), TFileFormat::kWav));
    toneOgg = soundtest::WriteFixture(dir.Path(), "tone.ogg",
                                      soundtest::EncodeOrFail(soundtest::TestTone(1.0), TFileFormat::kOggVorbis));
    otherOgg = soundtest::WriteFixture(
        dir.Path(), "other.ogg", soundtest::EncodeOrFail(soundtest::TestTone(1.0, 44100, 2, 660), TFileFormat::kOggVorbis));
    longWav = soundtest::WriteFixture(dir.Path(), "long.wav",
                                      soundtest::EncodeOrFail(soundtest::TestTone(3.0, 22050), TFileFormat::kWav));
  }

  // The fade listed for the item of the file ("" when none).
  std::string FadeOf(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    engine.DumpSounds(lines);
    const std::string key = TSoundInterface::SoundKey(file);
    for (size_t i = 0; i + 2 < lines.size(); ++i)
      if (lines[i] == "Sound File: " + key) return lines[i + 2].substr(lines[i + 2].find("Sound Fade: ") + 12);
    return "<none>";
  }

  // Whether the sound is done, polled on the writer's clock: within that
  // much output (see soundtest::WaitOnWriter).
  bool EndsWithin(int id, double writerMs) {
    return soundtest::WaitOnWriter([&] { return !engine.IsSoundPlaying(id); }, writerMs);
  }

  // Fades run on the stopwatch, so a fixed clock steps them exactly; it is
  // in place before the engine's fade timer is made.
  TFixedClock clock{1000};
  TScratchDir dir;
  std::filesystem::path shortWav, toneOgg, otherOgg, longWav;
  TSoundFFMPEG engine;
};

TEST_F(SoundEngineTest, IdsGrowAndAKeptCharacterSoundIsReused) {
  EXPECT_EQ(engine.StartSound(toneOgg, 100, 0, true, kSoundEffect, false, 0), 0);
  EXPECT_EQ(engine.StartSound(toneOgg, 100, 0, true, kSoundEffect, false, 0), 1);  // effects never reuse
  const int walk = engine.StartSound(otherOgg, 100, 0, true, kSoundCharacter, false, 0);
  EXPECT_EQ(walk, 2);
  EXPECT_TRUE(engine.IsSoundPlaying(walk));

  // Stopping a kept item leaves it in the list, stopped and out of reach.
  EXPECT_TRUE(engine.StopSound(walk));
  EXPECT_EQ(engine.GetItemCount(), 3);
  EXPECT_EQ(engine.GetSoundId(otherOgg), -1);
  EXPECT_FALSE(engine.StopSound(walk));

  // The next start of its file takes it again, with its id.
  EXPECT_EQ(engine.StartSound(otherOgg, 100, 0, true, kSoundCharacter, false, 0), walk);
  EXPECT_EQ(engine.GetItemCount(), 3);
  EXPECT_EQ(engine.GetSoundId(otherOgg), walk);
  EXPECT_TRUE(engine.IsSoundPlaying(walk));

  engine.StopAll();
  EXPECT_EQ(engine.GetItemCount(), 0);
  EXPECT_EQ(engine.StartSound(shortWav, 100, 0, false, kSoundEffect, false, 0), 3);
}

TEST_F(SoundEngineTest, SoundsThatCannotPlayAnswerMinusOne) {
  const auto vorbis = soundtest::EncodeOrFail(soundtest::TestTone(0.5), TFileFormat::kOggVorbis);
  std::vector<uint8_t> corrupt = vorbis;
  for (size_t i = 40; i < corrupt.size(); i += 7) corrupt[i] ^= 0x5A;
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty.wav", {}},
      {"ten.mp3", TestBytes(10, 1)},
      {"head.ogg", std::vector<uint8_t>(vorbis.begin(), vorbis.begin() + 28)},
      {"junk.ogg", TestBytes(28, 2)},
      {"corrupt.ogg", corrupt},
      {"junk.wav", TestBytes(4000, 3)},
  };
  for (const auto& c : cases) {
    TLogCapture log;
    const auto path = soundtest::WriteFixture(dir.Path(), c.name, c.bytes);
    EXPECT_EQ(engine.StartSound(path, 100, 0, true, kSoundEffect, false, 0), -1) << c.name;
    EXPECT_TRUE(log.HasError("Failed to open soundfile '" + TSoundInterface::SoundKey(path) + "'")) << c.name;
  }
  TLogCapture log;
  EXPECT_EQ(engine.StartSound(dir / "missing.ogg", 100, 0, false, kSoundSpeech, false, 0), -1);
  EXPECT_EQ(engine.GetItemCount(), 0);
  // Failures use no ids.
  EXPECT_EQ(engine.StartSound(shortWav, 100, 0, false, kSoundEffect, false, 0), 0);
}

TEST_F(SoundEngineTest, AFinishedSoundIsHiddenThenDeletedAFrameLater) {
  const int id = engine.StartSound(shortWav, 100, 0, false, kSoundSpeech, false, 0);
  ASSERT_EQ(id, 0);
  EXPECT_TRUE(engine.IsSoundPlayingByFile(shortWav));
  // A speech wait ends: the sound stops playing once it has been heard.
  ASSERT_TRUE(soundtest::WaitOnWriter([&] { return !engine.IsSoundPlayingByFile(shortWav); }, 5000));
  engine.RemoveFinishedSounds();
  EXPECT_EQ(engine.GetItemCount(), 1);
  EXPECT_EQ(engine.GetVolumeOfSound(id), -1);  // hidden from every lookup
  std::vector<std::string> lines;
  engine.DumpSounds(lines);
  EXPECT_EQ(lines, std::vector<std::string>{"Loaded Sounds:"});
  engine.RemoveFinishedSounds();
  EXPECT_EQ(engine.GetItemCount(), 0);
}

TEST_F(SoundEngineTest, MusicStartsAgainAfterItsItemWasStopped) {
  const int first = engine.StartSound(toneOgg, 100, 0, false, kSoundMusic, false, 0);
  EXPECT_EQ(first, 0);
  EXPECT_TRUE(engine.IsSoundLooped(first));  // music loops
  const std::string entry = toneOgg.string() + "#k#-01#00001#";
  EXPECT_EQ(engine.StartSound(entry, 100, 0, false, kSoundMusic, false, 0), -1);
  EXPECT_EQ(engine.GetItemCount(), 1);
  // A scene entry stops everything; the same music must come back.
  engine.StopAll();
  EXPECT_EQ(engine.StartSound(toneOgg, 100, 0, false, kSoundMusic, false, 0), 1);
  EXPECT_EQ(engine.GetItemCount(), 1);
}

TEST_F(SoundEngineTest, SoundsComeFromContainerEntries) {
  TComposedFileManager::CloseAll();
  TComposedFile writer;
  writer.Reset(-1, kKindMain, true);
  TMemoryBuffer tone;
  const auto bytes = soundtest::EncodeOrFail(soundtest::TestTone(0.3), TFileFormat::kOggVorbis);
  tone.Append(bytes.data(), static_cast<uint32_t>(bytes.size()));
  std::string name;
  ASSERT_TRUE(writer.AddBuffer(tone, "tone.ogg", name, 0x01));  // stored compressed
  ASSERT_TRUE(writer.WriteToDisk(dir / "game.kes", "pw"));
  ASSERT_TRUE(TComposedFileManager::OpenMainContainer(dir / "game.kes", "pw"));
  const int id = engine.StartSound("tone.ogg#k#-01#00000#", 100, 0, false, kSoundEffect, false, 0);
  EXPECT_EQ(id, 0);
  EXPECT_NEAR(engine.GetDurationOfSound(id), 300, 5);
  EXPECT_TRUE(engine.IsSoundPlayingByFile("tone.ogg#k#-01#00007#"));
  TComposedFileManager::CloseAll();
}

TEST_F(SoundEngineTest, PropertiesByIdAndByFile) {
  engine.SetVolumes(-1, 50, -1, -1, -1);
  const int id = engine.StartSound(longWav, 80, 20, true, kSoundEffect, false, 0);
  EXPECT_EQ(engine.GetVolumeOfSound(id), 40);
  EXPECT_EQ(engine.GetRequestedVolumeOfSound(id), 80);  // before the group's share
  EXPECT_EQ(engine.GetBalanceOfSound(id), 20);
  EXPECT_EQ(engine.GetDurationOfSound(id), 3000);
  EXPECT_TRUE(engine.IsSoundLooped(id));
  EXPECT_EQ(engine.GetSoundFile(id), TSoundInterface::SoundKey(longWav));
  EXPECT_EQ(engine.GetSoundId(longWav), id);

  // Clamped, and scaled by the group of the kind given.
  EXPECT_TRUE(engine.SetSoundProperties(id, 150, -300, kSoundEffect, false, false));
  EXPECT_EQ(engine.GetVolumeOfSound(id), 50);
  EXPECT_EQ(engine.GetRequestedVolumeOfSound(id), 100);
  EXPECT_EQ(engine.GetBalanceOfSound(id), -100);
  EXPECT_FALSE(engine.IsSoundLooped(id));
  EXPECT_TRUE(engine.SetSoundPropertiesByFile(longWav, 100, 0, kSoundMusic, true, false));
  EXPECT_EQ(engine.GetVolumeOfSound(id), 100);

  // Unknown ids and files answer the neutral values.
  EXPECT_FALSE(engine.SetSoundProperties(99, 1, 1, 1, true, true));
  EXPECT_EQ(engine.GetVolumeOfSound(99), -1);
  EXPECT_EQ(engine.GetRequestedVolumeOfSound(99), -1);
  EXPECT_EQ(engine.GetBalanceOfSound(99), 0);
  EXPECT_EQ(engine.GetOffsetOfSound(99), -1);
  EXPECT_EQ(engine.GetDurationOfSound(99), -1);
  EXPECT_EQ(engine.GetSoundFile(99), "");
  EXPECT_FALSE(engine.GetSoundFlagByFile(longWav));
}

TEST_F(SoundEngineTest, StartOffsetAndSeekBack) {
  const int id = engine.StartSound(longWav, 100, 0, false, kSoundEffect, false, 1500);
  // The position is where decoding stands: at most two buffers (of 186 ms
  // here) ahead of what is heard.
  EXPECT_GE(engine.GetOffsetOfSound(id), 1500);
  EXPECT_LE(engine.GetOffsetOfSound(id), 1500 + 500);
  // Once a buffer was heard and refilled, decoding stands past that...
  ASSERT_TRUE(soundtest::WaitOnWriter([&] { return engine.GetOffsetOfSound(id) > 1500 + 500; }, 5000))
      << "the sound never moved on";
  // ...and a seek takes it back to its start offset.
  EXPECT_TRUE(engine.SetSoundProperties(id, 100, 0, kSoundEffect, false, true));
  EXPECT_GE(engine.GetOffsetOfSound(id), 1500);
  EXPECT_LE(engine.GetOffsetOfSound(id), 1500 + 500);
}

TEST_F(SoundEngineTest, ALoopEndsWhenItsLoopFlagIsCleared) {
  soundtest::TWaveOutput wave;
  const double passMs = 150;  // shortWav's length
  const int id = engine.StartSound(shortWav, 100, 0, true, kSoundEffect, false, 0);
  ASSERT_TRUE(wave.DeviceIsWaveWriter());
  // Five and a half of its lengths written, it still plays: it loops. The
  // flag is cleared in the middle of a pass.
  EXPECT_FALSE(EndsWithin(id, 5.5 * passMs));
  engine.SetSoundProperties(id, 100, 0, kSoundEffect, false, false);
  EXPECT_TRUE(EndsWithin(id, 5000));
  engine.StopAll();
  soundtest::TRecording recording;
  ASSERT_TRUE(wave.Finish(recording));
  // Heard at least twice through, and then to the end of the pass under
  // way: whole passes. (A writer that caught up in a burst may have left
  // pauses in it, which do not count.)
  const double heardMs = recording.SoundingMs(soundtest::kToneAmplitude / 100);
  EXPECT_GE(heardMs, 2 * passMs - 5);
  EXPECT_NEAR(std::remainder(heardMs, passMs), 0, 5) << heardMs << " ms heard";
}

TEST_F(SoundEngineTest, PauseAndResume) {
  const int a = engine.StartSound(toneOgg, 100, 0, true, kSoundEffect, false, 0);
  const int b = engine.StartSound(otherOgg, 100, 0, true, kSoundEffect, false, 0);
  EXPECT_TRUE(engine.ToggleSoundPause(a));
  EXPECT_TRUE(engine.IsSoundPaused(a));
  EXPECT_FALSE(engine.IsSoundPlaying(a));
  EXPECT_EQ(engine.GetSoundFile(a), TSoundInterface::SoundKey(toneOgg));  // paused still counts
  engine.PauseAll();
  EXPECT_TRUE(engine.IsSoundPaused(b));
  engine.ResumeAll();
  EXPECT_FALSE(engine.IsSoundPaused(a));
  EXPECT_TRUE(engine.IsSoundPlaying(a));
  EXPECT_TRUE(engine.IsSoundPlaying(b));
  EXPECT_FALSE(engine.ToggleSoundPause(42));
}

TEST_F(SoundEngineTest, VolumesReachThePlayingSoundsAndTheListener) {
  const int music = engine.StartSound(toneOgg, 80, 0, true, kSoundMusic, false, 0);
  const int speech = engine.StartSound(otherOgg, 80, 0, true, kSoundSpeech, false, 0);
  const int global = engine.StartSound(shortWav, 80, 0, true, kSoundGlobal, false, 0);
  engine.SetVolumes(150, -1, 50, -1, 50);
  EXPECT_EQ(engine.GetVolumeOfSound(music), 80);  // 150 is no volume: music unchanged
  EXPECT_EQ(engine.GetVolumeOfSound(speech), 40);
  // The global volume is heard through the listener, once.
  EXPECT_EQ(engine.GetVolumeOfSound(global), 80);
  EXPECT_FLOAT_EQ(GetListenerGain(), 0.5f);
  // A new sound leaves the listener alone.
  engine.StartSound(longWav, 100, 0, false, kSoundEffect, false, 0);
  EXPECT_FLOAT_EQ(GetListenerGain(), 0.5f);
  // A change while muted is kept for when the sound comes back.
  engine.MuteAll(true);
  engine.SetVolumes(-1, -1, -1, -1, 25);
  engine.MuteAll(false);
  EXPECT_FLOAT_EQ(GetListenerGain(), 0.25f);
  engine.SetVolumes(-1, -1, -1, -1, 100);
}

TEST_F(SoundEngineTest, DisabledEngineOpensNoDevice) {
  CloseAudioDevice();  // a test before, in this process, may have opened it
  engine.SetDisabled(true);
  engine.SetVolumes(50, 50, 50, 50, 50);
  for (int kind = 0; kind <= 5; ++kind) EXPECT_EQ(engine.StartSound(toneOgg, 100, 0, false, kind, false, 0), -1);
  EXPECT_FALSE(IsAudioDeviceOpen());
}

TEST_F(SoundEngineTest, ListsItsSounds) {
  std::vector<std::string> lines;
  engine.DumpSounds(lines);
  EXPECT_EQ(lines, std::vector<std::string>{"No Loaded Sounds"});
  engine.SetVolumes(-1, 50, -1, -1, -1);
  engine.StartSound(toneOgg, 80, -40, true, kSoundCharacter, false, 0);
  lines.clear();
  engine.DumpSounds(lines);
  const std::string key = TSoundInterface::SoundKey(toneOgg);
  EXPECT_EQ(lines, (std::vector<std::string>{"Loaded Sounds:", "Sound File: " + key,
                                             "Volume: 40, Balance: -40, Paused: False, Stopped: False",
                                             "Streamed: True, Sound Fade: No Fade", ""}));
  engine.StartFade(kFadeOut, 1000, true);
  lines.clear();
  engine.DumpSounds(lines);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "Current Sound Fade: Fade Out");
  EXPECT_EQ(lines[5], "Streamed: True, Sound Fade: Fade Out");
  EXPECT_EQ(TSoundBase::GetFadeName(kFadeKeep), "Keep");
  EXPECT_EQ(TSoundBase::GetFadeName(10), "");
}

using SoundFadeTest = SoundEngineTest;

TEST_F(SoundFadeTest, InAndOutLowersTheOldThenRaisesTheNew) {
  engine.StartSound(toneOgg, 100, 0, true, kSoundMusic, false, 0);
  const int next = engine.Play(otherOgg, 100, 0, true, false, true, kSoundMusic, 0);
  engine.StartFade(kFadeInAndOut, 1000, true);
  EXPECT_EQ(FadeOf(toneOgg), "Fade Out");
  EXPECT_EQ(FadeOf(otherOgg), "Fade In");
  clock.Advance(499);
  engine.UpdateFade(false);
  EXPECT_EQ(FadeOf(toneOgg), "Fade Out");
  clock.Advance(1);
  engine.UpdateFade(false);  // half time: the old is gone, the new rises
  EXPECT_EQ(FadeOf(toneOgg), "<none>");
  EXPECT_EQ(FadeOf(otherOgg), "Fade In");
  clock.Advance(500);
  engine.UpdateFade(false);
  EXPECT_EQ(FadeOf(otherOgg), "No Fade");
  EXPECT_TRUE(engine.IsSoundPlaying(next));
  std::vector<std::string> lines;
  engine.DumpSounds(lines);
  EXPECT_EQ(lines.front(), "Loaded Sounds:");  // no fade runs
}

TEST_F(SoundFadeTest, NewMusicWaitsSilentlyForTheFadeOut) {
  engine.StartSound(toneOgg, 100, 0, true, kSoundMusic, false, 0);
  engine.StartSound(otherOgg, 100, 0, true, kSoundMusic, true, 0);
  EXPECT_EQ(FadeOf(toneOgg), "Fade Out");
  EXPECT_EQ(FadeOf(otherOgg), "Fade In");
  engine.StartFade(kFadeOut, 800, false);
  clock.Advance(400);
  engine.UpdateFade(false);
  EXPECT_EQ(FadeOf(toneOgg), "Fade Out");
  clock.Advance(400);
  engine.UpdateFade(false);
  EXPECT_EQ(FadeOf(toneOgg), "<none>");
  EXPECT_EQ(FadeOf(otherOgg), "No Fade");
}

TEST_F(SoundFadeTest, KeptMusicOutlivesAFadeOfEverything) {
  engine.StartSound(toneOgg, 100, 0, true, kSoundMusic, false, 0);
  engine.StartSound(shortWav, 100, 0, true, kSoundEffect, false, 0);
  engine.KeepMusicIfCurrent(toneOgg.string() + "#s#-01#00001#");
  engine.StartFade(kFadeOut, 300, true);
  EXPECT_EQ(FadeOf(toneOgg), "");  // kept: no fade type
  engine.UpdateFade(true);  // forced: ends at once
  EXPECT_EQ(FadeOf(shortWav), "<none>");
  EXPECT_EQ(FadeOf(toneOgg), "No Fade");
}

// A sound started again and kept while a fade-to-new runs: the copy the
// fade lowers still goes, the copy it raises still rises, and what is left
// plays at full gain once the fade is over.
TEST_F(SoundFadeTest, KeepingASoundDuringAFadeLeavesOneCopyAtFullGain) {
  struct Case {
    const char* what;
    int kind;
    bool fade;
  };
  const std::vector<Case> cases = {
      {"a sound effect the fade lowers, started again and kept", kSoundEffect, false},
      {"music the fade raises, started again with fade (which keeps it)", kSoundMusic, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TSoundFFMPEG local;
    ASSERT_GE(local.StartSound(toneOgg, 100, 0, true, c.kind, c.fade, 0), 0);
    local.StartFade(kFadeToNew, 1000, true);
    clock.Advance(500);
    local.UpdateFade(false);
    local.StartSound(toneOgg, 100, 0, true, c.kind, c.fade, 0);
    // As the sound-effect action part keeps what it started.
    if (c.kind == kSoundEffect) local.KeepSound(toneOgg);
    clock.Advance(500);
    local.UpdateFade(false);
    EXPECT_EQ(local.GetItemCount(), 1);
    EXPECT_EQ(alobjects::SourceGains(), std::vector<float>{1.0f});
  }
}

TEST_F(SoundFadeTest, StoppingMusicWithAFadeLowersItsNewestCopy) {
  // The first tune fades out behind a second; the first is started again
  // without a fade while the old copy still fades, and then stopped with one.
  engine.StartSound(toneOgg, 100, 0, true, kSoundMusic, false, 0);
  engine.StartSound(otherOgg, 100, 0, true, kSoundMusic, true, 0);
  engine.StartFade(kFadeToNew, 1000, false);
  clock.Advance(500);
  engine.UpdateFade(false);
  engine.StartSound(toneOgg, 100, 0, true, kSoundMusic, false, 0);
  engine.StopMusic(true);
  clock.Advance(500);
  engine.UpdateFade(false);
  EXPECT_EQ(FadeOf(toneOgg), "<none>");
  EXPECT_EQ(engine.GetItemCount(), 1);
}

TEST_F(SoundFadeTest, NoFadeAndEndFadeFinishAtOnce) {
  engine.StartSound(toneOgg, 100, 0, true, kSoundEffect, false, 0);
  engine.Play(otherOgg, 100, 0, true, false, true, kSoundEffect, 0);
  engine.StartFade(kFadeNone, 1000, true);
  EXPECT_EQ(FadeOf(toneOgg), "<none>");
  EXPECT_EQ(FadeOf(otherOgg), "No Fade");

  engine.Play(longWav, 100, 0, true, false, true, kSoundEffect, 0);
  engine.StartFade(kFadeToNew, 1000, true);
  engine.EndFade();
  EXPECT_EQ(FadeOf(otherOgg), "<none>");
  EXPECT_EQ(FadeOf(longWav), "No Fade");
  // A muted fade still ends.
  engine.MuteAll(true);
  engine.StartFade(kFadeOut, 100, true);
  clock.Advance(100);
  engine.UpdateFade(false);
  EXPECT_EQ(engine.GetItemCount(), 0);
  engine.MuteAll(false);
}

}  // namespace
