// Starts, stops, pauses, property changes and fades in quick succession
// while the streaming thread refills the buffers: the engine must stay
// consistent, and under ThreadSanitizer (make tsan) show no race between
// the main thread and the streaming thread or the other threads that ask
// the engine.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "mmedialib/soundFFMPEG.h"
#include "mmedialib/soundFixtures.h"
#include "testsupport/log_capture.h"
#include "testsupport/scratch_dir.h"

namespace {

using synth::TFileFormat;
using namespace std::chrono_literals;

constexpr int kOperations = 2000;

TEST(SoundStress, StartsStopsAndFadesAgainstTheStreamingThread) {
  TLogCapture log;  // undecodable files are among the mix on purpose
  TScratchDir dir;
  const struct {
    const char* name;
    TFileFormat format;
    double seconds;
  } kinds[] = {
      {"a.ogg", TFileFormat::kOggVorbis, 0.05}, {"b.opus", TFileFormat::kOggOpus, 0.2},
      {"c.wav", TFileFormat::kWav, 0.02},       {"d.mp3", TFileFormat::kMp3, 0.3},
      {"e.flac", TFileFormat::kFlac, 0.1},      {"f.ogg", TFileFormat::kOggVorbis, 0.5},
  };
  std::vector<std::filesystem::path> files;
  for (const auto& kind : kinds) {
    const int rate = soundtest::RateFor(kind.format);
    files.push_back(soundtest::WriteFixture(
        dir.Path(), kind.name, soundtest::EncodeOrFail(soundtest::TestTone(kind.seconds, rate), kind.format)));
  }
  files.push_back(soundtest::WriteFixture(dir.Path(), "junk.ogg", TestBytes(64, 9)));

  TSoundFFMPEG engine;
  std::mt19937 random(12345);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::vector<int> ids;
  // A fixed count of operations, four to a frame: the same work on a quiet
  // machine and on a busy one, where the streaming thread comes in at other
  // places.
  for (int operation = 1; operation <= kOperations; ++operation) {
    const auto& file = files[static_cast<size_t>(pick(static_cast<int>(files.size())))];
    const int id = ids.empty() ? -1 : ids[static_cast<size_t>(pick(static_cast<int>(ids.size())))];
    switch (pick(14)) {
      case 0:
      case 1: ids.push_back(engine.StartSound(file, pick(101), pick(201) - 100, pick(2), pick(6), pick(2), 0)); break;
      case 2: ids.push_back(engine.Play(file, 100, 0, true, pick(2), pick(2), pick(4), pick(2) * 100)); break;
      case 3: engine.StopSound(id); break;
      case 4: engine.StopSoundByFile(file); break;
      case 5: engine.ToggleSoundPause(id); break;
      case 6: engine.SetSoundProperties(id, pick(101), pick(201) - 100, 1, pick(2), pick(2)); break;
      case 7: engine.StartFade(pick(6), pick(300), pick(2)); break;
      case 8: engine.EndFade(); break;
      case 9: engine.MuteAll(pick(2)); break;
      case 10: engine.SetVolumes(pick(101), pick(101), -1, -1, pick(101)); break;
      case 11: pick(2) ? engine.PauseAll() : engine.ResumeAll(); break;
      case 12:
        if (pick(20) == 0) engine.StopAll();
        break;
      case 13: engine.GetOffsetOfSound(id), engine.GetDurationOfSound(id), engine.IsSoundPlaying(id); break;
    }
    // The frame's own calls, as the game control makes them.
    if (operation % 4 == 0) {
      engine.RemoveFinishedSounds();
      engine.UpdateFade(false);
      std::this_thread::sleep_for(1ms);
    }
  }
  engine.MuteAll(false);
  engine.ResumeAll();
  engine.UpdateFade(true);
  engine.StopAll();
  EXPECT_EQ(engine.GetItemCount(), 0);
}

// The movie's audio thread asks the engine every pass whether the game is
// muted (signal 4097) while the main thread mutes and unmutes it. The two
// take turns on a round count: the main thread sets a round's state and
// waits for the asker's first answer in that round, which must be that
// state; the asker's further answers in the round race the next round's
// setting and must be one of the two states. The states come in runs of
// two and three, so an answer from the wrong round shows.
TEST(SoundStress, TheMutedFlagIsAskedWhileItChanges) {
  constexpr int kRounds = 2000;
  auto mutedIn = [](int round) { return round % 5 < 2; };
  TSoundFFMPEG engine;
  std::atomic<int> set{-1};       // the last round whose state is set
  std::atomic<int> answered{-1};  // the last round the asker answered
  std::atomic<bool> stalled{false};
  std::vector<std::string> wrong;  // the asker's, read once it is joined
  std::thread audio([&] {
    for (int seen = -1; seen < kRounds - 1 && !stalled;) {
      const int round = set;
      TSignalMessage reply;
      engine.OnSignal(TSignalMessage(kSignalSoundIsMuted), reply);
      if (round < 0) continue;
      const bool muted = reply.value1 != 0;
      const bool first = round > seen;
      const bool right = reply.code == kSignalSoundIsMuted &&
                         (muted == mutedIn(round) || (!first && muted == mutedIn(round + 1)));
      if (!right && wrong.size() < 10)
        wrong.push_back("round " + std::to_string(round) + (first ? " (first answer)" : "") + ": " +
                        (muted ? "muted" : "not muted"));
      if (first) answered = seen = round;
    }
  });
  // Real time only bounds a thread that never answers.
  const auto limit = std::chrono::steady_clock::now() + 60s;
  for (int round = 0; round < kRounds && !stalled; ++round) {
    engine.MuteAll(mutedIn(round));
    set = round;
    while (answered < round && !stalled) {
      std::this_thread::yield();
      stalled = std::chrono::steady_clock::now() > limit;
    }
  }
  audio.join();
  EXPECT_FALSE(stalled) << "the asking thread stopped answering";
  EXPECT_EQ(wrong, std::vector<std::string>{});
  EXPECT_EQ(engine.IsMuted(), mutedIn(kRounds - 1));
}

// The player's end-of-run guard reads the five volumes on a thread of its
// own while the main thread may be setting them.
TEST(SoundStress, TheVolumesAreReadWhileTheyChange) {
  setenv("ALSOFT_DRIVERS", "null", 0);
  TSoundFFMPEG engine;
  std::atomic<bool> reading{true};
  std::atomic<int> reads{0};
  std::thread guard([&] {
    while (reading) {
      const int sum = engine.GetMusicVolume() + engine.GetSoundVolume() + engine.GetSpeechVolume() +
                      engine.GetMovieVolume() + engine.GetGlobalVolume();
      if (sum >= 0 && sum <= 500) ++reads;
    }
  });
  while (reads == 0) std::this_thread::yield();
  for (int round = 0; round < 2000; ++round) {
    const int volume = round % 101;
    engine.SetVolumes(volume, volume, volume, volume, volume);
  }
  reading = false;
  guard.join();
  EXPECT_EQ(engine.GetMusicVolume(), 1999 % 101);
  EXPECT_GT(reads, 0);
}

}  // namespace
