// The engine-independent rules of the sound interface, over a double that
// records which engine operations they call.
#include "mmedialib/soundInterface.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Test double: the overrides that the tested rules reach append a readable line to calls. The rest
// answer fixed defaults, so a test can compare the whole call sequence as strings.
class TRecordingSound : public TSoundInterface {
 public:
  std::vector<std::string> calls;
  // The answer IsSoundLiveByFile gives for any file. Setting it false makes the current music look
  // as if its item was stopped some other way.
  bool live = true;
  // Every Play answers this id, so a 7 from StartSound shows it passed on Play's answer.
  int nextId = 7;

  void MuteAll(bool mute) override { Record("MuteAll " + std::to_string(mute)); }
  bool GetSoundFlagByFile(const TPath&) override { return false; }
  void ResumeAll() override {}
  void PauseAll() override {}
  void StopAll() override {}
  int Play(const TPath& file, int volume, int balance, bool loop, bool reuse, bool fadeIn, int kind,
           int offsetMs) override {
    // std::to_string turns the bools into 0 or 1, giving lines such as "loop1 reuse0". The tests
    // match these strings exactly.
    Record("Play " + file.string() + " v" + std::to_string(volume) + " b" + std::to_string(balance) + " loop" +
           std::to_string(loop) + " reuse" + std::to_string(reuse) + " fadeIn" + std::to_string(fadeIn) + " kind" +
           std::to_string(kind) + " ofs" + std::to_string(offsetMs));
    return nextId;
  }
  bool StopSound(int) override { return false; }
  void StopSoundByFile(const TPath& file) override { Record("StopSoundByFile " + file.string()); }
  bool ToggleSoundPause(int) override { return false; }
  int GetSoundId(const TPath&) override { return -1; }
  std::string GetSoundFile(int) override { return {}; }
  bool SetSoundProperties(int, int, int, int, bool, bool) override { return false; }
  bool SetSoundPropertiesByFile(const TPath&, int, int, int, bool, bool) override { return false; }
  void SetSoundValueByFile(const TPath&, int) override {}
  bool IsSoundPlaying(int) override { return false; }
  // Only "playing.ogg" counts as playing. Signal 4096 relies on this to answer 1 for it and 0 for
  // any other file.
  bool IsSoundPlayingByFile(const TPath& file) override { return file == "playing.ogg"; }
  bool IsSoundPaused(int) override { return false; }
  int GetVolumeOfSound(int) override { return -1; }
  int GetBalanceOfSound(int) override { return 0; }
  int GetOffsetOfSound(int) override { return -1; }
  int GetDurationOfSound(int) override { return -1; }
  bool IsSoundLooped(int) override { return false; }
  void EndFade() override {}
  void StartFade(int, int, bool) override {}
  void UpdateFade(bool force) override { Record("UpdateFade " + std::to_string(force)); }
  void DumpSounds(std::vector<std::string>&) override {}
  void KeepSound(const TPath& file) override { Record("KeepSound " + file.string()); }
  void RemoveFinishedSounds() override {}
  void FadeOutSound(const TPath& file) override { Record("FadeOutSound " + file.string()); }
  void ApplyVolumes(int music, int sound, int speech, int movie, int global) override {
    Record("ApplyVolumes " + std::to_string(music) + " " + std::to_string(sound) + " " + std::to_string(speech) +
           " " + std::to_string(movie) + " " + std::to_string(global));
  }

 protected:
  bool IsSoundLiveByFile(const TPath&) override { return live; }

 private:
  void Record(const std::string& call) { calls.push_back(call); }
};

TEST(TSoundInterface, DisabledStartsNothing) {
  TRecordingSound sound;
  sound.SetDisabled(true);
  // Kinds 0 to 5 cover kSoundMusic through kSoundGlobal. Disabled, each answers -1, and the empty
  // calls shows that none of them reached Play.
  for (int kind = 0; kind <= 5; ++kind) EXPECT_EQ(sound.StartSound("a.ogg", 100, 0, false, kind, true, 0), -1);
  EXPECT_TRUE(sound.calls.empty());
}

TEST(TSoundInterface, StartRulesByKind) {
  struct Case {
    int kind;
    bool loop;
    bool fade;
    std::string call;
  };
  // Music always plays looped. Only a looped character sound (kind 3) gets reuse1. fadeIn stays 0
  // for every kind here, since fade only matters to music replacing music.
  const std::vector<Case> cases = {
      {kSoundMusic, false, false, "Play m.ogg v80 b-20 loop1 reuse0 fadeIn0 kind0 ofs5"},  // music always loops
      {kSoundEffect, false, true, "Play m.ogg v80 b-20 loop0 reuse0 fadeIn0 kind1 ofs5"},  // fade unused
      {kSoundSpeech, false, false, "Play m.ogg v80 b-20 loop0 reuse0 fadeIn0 kind2 ofs5"},
      {kSoundCharacter, true, true, "Play m.ogg v80 b-20 loop1 reuse1 fadeIn0 kind3 ofs5"},
      {kSoundMovie, false, false, "Play m.ogg v80 b-20 loop0 reuse0 fadeIn0 kind4 ofs5"},
      {kSoundGlobal, true, false, "Play m.ogg v80 b-20 loop1 reuse0 fadeIn0 kind5 ofs5"},
  };
  for (const Case& c : cases) {
    // A fresh double per case, so calls holds only that case's Play line. Volume 80, balance -20
    // and offset 5 pass through unchanged.
    TRecordingSound sound;
    EXPECT_EQ(sound.StartSound("m.ogg", 80, -20, c.loop, c.kind, c.fade, 5), 7);
    EXPECT_EQ(sound.calls, std::vector<std::string>{c.call}) << c.kind;
  }
}

TEST(TSoundInterface, MusicReplacesTheCurrentOneOnlyWhenItDiffersOrIsGone) {
  struct Case {
    std::string next;
    bool fade;
    bool live;
    int answer;
    std::vector<std::string> calls;
  };
  const std::string play = " v100 b0 loop1 reuse0 fadeIn";
  const std::vector<Case> cases = {
      // The same entry, whatever follows its '#': nothing starts.
      {"a.ogg#s#-01#00002#", false, true, -1, {}},
      {"a.ogg#k#-01#00009#", true, true, -1, {"KeepSound a.ogg#s#-01#00002#"}},
      // Its item was stopped some other way: it starts again.
      {"a.ogg#s#-01#00002#", true, false, 7, {"Play a.ogg#s#-01#00002#" + play + "1 kind0 ofs0"}},
      // A different file: the old one fades only with fade set.
      {"b.ogg", false, true, 7, {"Play b.ogg" + play + "0 kind0 ofs0"}},
      {"b.ogg", true, true, 7, {"FadeOutSound a.ogg#s#-01#00002#", "Play b.ogg" + play + "1 kind0 ofs0"}},
      // Case counts for music.
      {"A.ogg#s#-01#00002#", false, true, 7, {"Play A.ogg#s#-01#00002#" + play + "0 kind0 ofs0"}},
  };
  for (const Case& c : cases) {
    TRecordingSound sound;
    // This first start makes the entry the current music. Clearing calls afterwards leaves only
    // the second start's calls to compare.
    sound.StartSound("a.ogg#s#-01#00002#", 100, 0, false, kSoundMusic, false, 0);
    sound.calls.clear();
    // live is set after the first start, so only the second start sees a dead item.
    sound.live = c.live;
    EXPECT_EQ(sound.StartSound(c.next, 100, 0, false, kSoundMusic, c.fade, 0), c.answer) << c.next;
    EXPECT_EQ(sound.calls, c.calls) << c.next << " fade " << c.fade;
  }
}

TEST(TSoundInterface, MusicBookkeeping) {
  TRecordingSound sound;
  sound.StopMusic(true);  // no current music: nothing
  sound.KeepCurrentMusic();
  sound.KeepMusicIfCurrent("a.ogg");
  EXPECT_TRUE(sound.calls.empty());

  // In the sequence below, "b.ogg" differs before the '#' and so keeps nothing.
  // "a.ogg#k#-01#00004#" matches and keeps the stored name, ending in 00001#. StopMusic(true)
  // fades out and forgets the current music, while StopMusic(false) stops c.ogg outright.
  sound.StartSound("a.ogg#k#-01#00001#", 100, 0, true, kSoundMusic, false, 0);
  sound.calls.clear();
  sound.KeepMusicIfCurrent("b.ogg");
  sound.KeepMusicIfCurrent("a.ogg#k#-01#00004#");
  sound.StopMusic(true);
  EXPECT_TRUE(sound.GetCurrentMusic().empty());
  sound.StartSound("c.ogg", 100, 0, true, kSoundMusic, false, 0);
  sound.StopMusic(false);
  EXPECT_EQ(sound.calls, (std::vector<std::string>{"KeepSound a.ogg#k#-01#00001#", "FadeOutSound a.ogg#k#-01#00001#",
                                                   "Play c.ogg v100 b0 loop1 reuse0 fadeIn0 kind0 ofs0",
                                                   "StopSoundByFile c.ogg"}));
}

TEST(TSoundInterface, SetVolumesKeepsGroupsOutOfRangeAndTellsTheEngineSo) {
  TRecordingSound sound;
  // 150, -1 and -7 are not taken, so those groups keep their starting 100, and ApplyVolumes gets
  // -1 in their places. 30 and 40 are taken and passed on.
  sound.SetVolumes(150, -1, 30, -7, 40);
  EXPECT_EQ(sound.GetMusicVolume(), 100);
  EXPECT_EQ(sound.GetSoundVolume(), 100);
  EXPECT_EQ(sound.GetSpeechVolume(), 30);
  EXPECT_EQ(sound.GetMovieVolume(), 100);
  EXPECT_EQ(sound.GetGlobalVolume(), 40);
  // The engine never hears of a level the groups did not take.
  EXPECT_EQ(sound.calls, std::vector<std::string>{"ApplyVolumes -1 -1 30 -1 40"});
}

TEST(TSoundInterface, ScaleVolumeByTheKindsGroup) {
  TRecordingSound sound;
  sound.SetVolumes(50, 40, 30, 20, 10);
  // Each value is 80 times the kind's group over 100, with no global factor: music 80*50/100=40,
  // sound 32, speech 24, character 32 (the sound group), movie 16. Global uses its own level 10,
  // giving 8.
  const int expected[] = {40, 32, 24, 32, 16, 8};
  for (int kind = 0; kind <= 5; ++kind) EXPECT_EQ(sound.ScaleVolume(80, kind), expected[kind]) << kind;
  // Kinds outside 0 to 5 scale to 0.
  EXPECT_EQ(sound.ScaleVolume(80, 6), 0);
  EXPECT_EQ(sound.ScaleVolume(80, -1), 0);
  sound.SetVolumes(100, 100, 100, 100, 100);
  EXPECT_EQ(sound.ScaleVolume(INT_MAX, kSoundMusic), INT_MAX);  // no overflow on the way
}

TEST(TSoundInterface, SoundKeyIsTheAbsolutePathBeforeTheFirstHash) {
  const std::string cwd = std::filesystem::current_path().string();
  // A relative path is made absolute against the working directory, and everything from the first
  // '#' on is dropped.
  EXPECT_EQ(TSoundInterface::SoundKey("a/b.ogg#k#-01#00003#"), cwd + "/a/b.ogg");
  // The key is normalised, so "." and ".." parts go away.
  EXPECT_EQ(TSoundInterface::SoundKey("/x/./y/../b.ogg"), "/x/b.ogg");
  // What follows the '#' never reaches into the path.
  EXPECT_EQ(TSoundInterface::SoundKey("/x/b.ogg#/../../c"), "/x/b.ogg");
  EXPECT_EQ(TSoundInterface::SoundKey(""), "");
}

TEST(TSoundInterface, SignalsTable) {
  struct Case {
    TSignalMessage message;
    int replyCode;
    int replyValue;
    std::vector<std::string> calls;
  };
  // Values the case does not give default to -1, and the file defaults to empty.
  auto message = [](int code, const char* file = "", int v1 = -1, int v2 = -1, int v3 = -1, int v4 = -1) {
    TSignalMessage m(code, v1, v2, v3, v4);
    m.file = file;
    return m;
  };
  // Codes 4096 to 4103 answer with their own code: 4096 whether the file plays, 4097 and 4099
  // zero. With the volumes set below, 4100 to 4103 answer 60, 50, 40 and 30: music, speech, movie
  // and global, not the sound group's 70. For 4104, v1 to v4 become volume, balance, loop and
  // kind. For 4112, v1 is the force flag. 4105 and an unknown code only reset the reply code to 0.
  const std::vector<Case> cases = {
      {message(4096, "playing.ogg"), 4096, 1, {}},
      {message(4096, "other.ogg"), 4096, 0, {}},
      {message(4097), 4097, 0, {}},
      {message(4098, "", 1), 0, -1, {"MuteAll 1"}},
      {message(4099), 4099, 0, {}},
      {message(4100), 4100, 60, {}},
      {message(4101), 4101, 50, {}},
      {message(4102), 4102, 40, {}},
      {message(4103), 4103, 30, {}},
      {message(4104, "s.ogg", 90, -10, 1, kSoundSpeech), 0, -1,
       {"Play s.ogg v90 b-10 loop1 reuse0 fadeIn0 kind2 ofs0"}},
      {message(4105), 0, -1, {}},
      {message(4111, "s.ogg"), 0, -1, {"StopSoundByFile s.ogg"}},
      {message(4112, "", 1), 0, -1, {"UpdateFade 1"}},
      {message(4112, "", 0), 0, -1, {"UpdateFade 0"}},
      {message(9999), 0, -1, {}},
  };
  for (const Case& c : cases) {
    TRecordingSound sound;
    sound.SetVolumes(60, 70, 50, 40, 30);
    // Clearing drops the ApplyVolumes line that SetVolumes recorded.
    sound.calls.clear();
    // The reply starts at 12345 and 777, so a 0 code shows OnSignal wrote it. The value is checked
    // only where a nonzero code is expected.
    TSignalMessage reply(12345, 777);
    sound.OnSignal(c.message, reply);
    EXPECT_EQ(reply.code, c.replyCode) << c.message.code;
    if (c.replyCode != 0) {
      EXPECT_EQ(reply.value1, c.replyValue) << c.message.code;
    }
    EXPECT_EQ(sound.calls, c.calls) << c.message.code;
  }
}

}  // namespace
