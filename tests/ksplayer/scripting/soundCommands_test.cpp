// The sound and volume commands against a sound engine double that keeps
// its sounds by id, so a test sees what each command asked and answered.
#include <cstdlib>
#include <fstream>
#include <map>

#include "mmedialib/soundFFMPEG.h"
#include "playerCommandFixture.h"
#include "synth/synthEncode.h"
#include "synth/synthSignal.h"
#include "testsupport/scratch_dir.h"

namespace {

// The recorder, with live sounds that have their own volume, balance, loop
// and pause, looked up by id and file.
class TSoundsById : public TRecordingSound {
 public:
  // Per-sound state of the double: volume and balance as the script asked for them, not scaled,
  // and a pause flag that starts false at each Play.
  struct TSound {
    std::string file;
    int volume = 0;
    int balance = 0;
    bool loop = false;
    bool paused = false;
  };
  // Keyed by the id the recorder's Play hands out. An entry lives from a successful Play until
  // StopSound, so a stopped id answers like one never used.
  std::map<int, TSound> sounds;

  int Play(const TPath& file, int volume, int balance, bool loop, bool reuse, bool fadeIn, int kind,
           int offsetMs) override {
    // The base records the call and chooses the id. A negative id is a failed start and stores
    // nothing, as StartsThatFail uses with nextId = -1. Starting the same file again gets a new id
    // and a second entry.
    const int id = TRecordingSound::Play(file, volume, balance, loop, reuse, fadeIn, kind, offsetMs);
    // The file is kept in generic form, the same form GetSoundId compares against.
    if (id >= 0) sounds[id] = {file.generic_string(), volume, balance, loop, false};
    return id;
  }
  bool StopSound(int id) override {
    TRecordingSound::StopSound(id);
    // True only if an entry was removed, so a second stopSound of the same id answers false.
    return sounds.erase(id) > 0;
  }
  bool ToggleSoundPause(int id) override {
    // The call is recorded even for an unknown id, which then answers false.
    TRecordingSound::ToggleSoundPause(id);
    TSound* sound = Find(id);
    if (sound) sound->paused = !sound->paused;
    return sound != nullptr;
  }
  // std::map walks ids in ascending order, so the lowest id playing the file wins. After door 1
  // stops, door 3 is found. Without a match the answer is -1.
  int GetSoundId(const TPath& file) override {
    for (const auto& [id, sound] : sounds)
      if (sound.file == file.generic_string()) return id;
    return -1;
  }
  bool SetSoundProperties(int id, int volume, int balance, int kind, bool loop, bool seek) override {
    // The record keeps what the command passed. The entry takes the new volume, balance and loop
    // but keeps its file and pause state. Kind and seek are only recorded.
    TRecordingSound::SetSoundProperties(id, volume, balance, kind, loop, seek);
    TSound* sound = Find(id);
    if (sound) *sound = {sound->file, volume, balance, loop, sound->paused};
    return sound != nullptr;
  }
  // The effective volume is the requested one scaled by the effect group. With group 50 and a
  // request of 30, the answer is 15.
  int GetVolumeOfSound(int id) override { return Find(id) ? ScaleVolume(Find(id)->volume, kSoundEffect) : -1; }
  int GetRequestedVolumeOfSound(int id) override { return Find(id) ? Find(id)->volume : -1; }
  // An unknown id answers balance 0, not -1, as the id-99 row expects.
  int GetBalanceOfSound(int id) override { return Find(id) ? Find(id)->balance : 0; }
  // Fixed values, so tests can tell a live sound (1234 ms, 5000 ms) from a missing one (-1).
  int GetOffsetOfSound(int id) override { return Find(id) ? 1234 : -1; }
  int GetDurationOfSound(int id) override { return Find(id) ? 5000 : -1; }
  bool IsSoundLooped(int id) override { return Find(id) && Find(id)->loop; }
  // Playing simply means stored and not paused.
  bool IsSoundPlaying(int id) override { return Find(id) && !Find(id)->paused; }
  bool IsSoundPaused(int id) override { return Find(id) && Find(id)->paused; }

 private:
  // The pointer goes into the map and stays valid only until that id is erased.
  TSound* Find(int id) {
    auto it = sounds.find(id);
    return it == sounds.end() ? nullptr : &it->second;
  }
};

class SoundCommands : public TPlayerCommandTest {
 protected:
  // Every command in these tests reaches this double, unless a test points control.sound
  // elsewhere.
  SoundCommands() { control.sound = &sound; }

  TSoundsById sound;
};

TEST_F(SoundCommands, StartAndAddressSounds) {
  // The rows run in order in one script state, so door and bell carry over and the ids count up 1,
  // 2, 3.
  const std::vector<TCommandCall> calls = {
      {"return getSoundId('kespath:sounds/door.ogg')", "-1"},
      {"door = startSound('kespath:sounds/door.ogg'); return door", "1"},
      {"return getSoundId('kespath:sounds\\\\door.ogg')", "1"},
      {"bell = startSound('kespath:bell.ogg', {flags=1, vol=80, bal=-10, lop=true, ofs=500}); return bell", "2"},
      {"return startSound('kespath:sounds/door.ogg')", "3"},  // an effect always starts anew
      {"return getSoundProperty(bell, 'volume'), getSoundProperty(bell, 'balance')", "80, -10"},
      {"return getSoundProperty(bell, 'offset'), getSoundProperty(bell, 'duration')", "1234, 5000"},
      {"return getSoundProperty(bell, 'loop'), getSoundProperty(bell, 'playing'), getSoundProperty(bell, 'paused')",
       "true, true, false"},
      {"return toggleSoundPause(bell), getSoundProperty(bell, 'paused')", "true, true"},
      {"return stopSound(door), stopSound(door), getSoundId('kespath:sounds/door.ogg')", "true, false, 3"},
      // No sound at all: -1 for every property, false for the rest.
      {"return getSoundProperty(-1, 'loop'), getSoundProperty(-1, 'playing'), getSoundProperty(-1, 'volume')",
       "-1, -1, -1"},
      {"return stopSound(-1), toggleSoundPause(-1), setSoundProperty(-1)", "false, false, false"},
      // An id no sound has: the engine's answers.
      {"return getSoundProperty(99, 'volume'), getSoundProperty(99, 'balance'), getSoundProperty(99, 'loop')",
       "-1, 0, false"},
      {"return stopSound(99), toggleSoundPause(99), setSoundProperty(99, {flags=1, vol=5})", "false, false, false"},
  };
  for (const TCommandCall& call : calls) EXPECT_EQ(Eval(call.code), call.expected) << call.code;
  // The defaults of a bare startSound appear here (vol 100, bal 0, kind 1, offset 0). The engine
  // gets the path without the 'kespath:' prefix.
  EXPECT_EQ(sound.CallsStartingWith("play"),
            (std::vector<std::string>{
                "play sounds/door.ogg vol 100 bal 0 loop 0 reuse 0 fade 0 kind 1 offset 0",
                "play bell.ogg vol 80 bal -10 loop 1 reuse 0 fade 0 kind 1 offset 500",
                "play sounds/door.ogg vol 100 bal 0 loop 0 reuse 0 fade 0 kind 1 offset 0",
            }));
  // -1 never reaches the engine.
  EXPECT_TRUE(sound.CallsStartingWith("stop id -1").empty());
  EXPECT_TRUE(sound.CallsStartingWith("toggle pause -1").empty());
}

// What the script does not give keeps the sound's own value.
TEST_F(SoundCommands, SetSoundPropertyChangesOnlyWhatIsGiven) {
  // The second slot is the sound-effect group: setVolume(eSoundVolume, 60) records "volumes -1 60
  // -1 -1 -1". Here it is set to 50 and -1 leaves the others as they are.
  sound.SetVolumes(-1, 50, -1, -1, -1);
  Eval("bell = startSound('kespath:bell.ogg', {flags=1, vol=80, bal=-10, lop=true})");
  // Only balance is given: volume 80 and loop 1 come from the sound's own values, and there is no
  // seek.
  EXPECT_EQ(Eval("return setSoundProperty(bell, {flags=1, balance=20})"), "true");
  // ofs=100 gives seek 1, while ofs=0 on the next call gives seek 0.
  EXPECT_EQ(Eval("return setSoundProperty(bell, {flags=1, vol=30, ofs=100})"), "true");
  EXPECT_EQ(Eval("return setSoundProperty(bell, {flags=1, loop=false, ofs=0})"), "true");
  EXPECT_EQ(sound.CallsStartingWith("properties"),
            (std::vector<std::string>{
                "properties id 1 vol 80 bal 20 kind 1 loop 1 seek 0",
                "properties id 1 vol 30 bal 20 kind 1 loop 1 seek 1",
                "properties id 1 vol 30 bal 20 kind 1 loop 0 seek 0",
            }));
  // The effective volume is the sound group's share.
  EXPECT_EQ(Eval("return getSoundProperty(bell, 'volume')"), "15");
}

TEST_F(SoundCommands, StartsThatFail) {
  // The recorder's Play now answers -1.
  sound.nextId = -1;
  EXPECT_EQ(Eval("return startSound('kespath:missing.ogg')"), "-1");
  sound.nextId = 1;
  sound.SetDisabled(true);
  EXPECT_EQ(Eval("return startSound('kespath:bell.ogg')"), "-1");
  // Only one play call is recorded: the start while disabled left none.
  EXPECT_TRUE(sound.CallsStartingWith("play").size() == 1u);
}

TEST_F(SoundCommands, Volumes) {
  TLogCapture log;
  const std::vector<TCommandCall> calls = {
      {"setVolume(eGlobalVolume, 0); return getVolume(eGlobalVolume)", "0"},
      {"setVolume(eMusicVolume, 100); setVolume(eSpeechVolume, 35); return getVolume(2), getVolume(0)", "35, 100"},
      {"return getVolume(5)", "error: snippet:1: Failed to execute command getVolume"},
      {"return getVolume(-1)", "error: snippet:1: Failed to execute command getVolume"},
      {"setVolume(5, 101)", "error: snippet:1: Failed to execute command setVolume"},
      {"setVolume(0, 101)", "error: snippet:1: Failed to execute command setVolume"},
      {"setVolume(0, -1)", "error: snippet:1: Failed to execute command setVolume"},
      {"return select('#', setVolume(eSoundVolume, 60))", "0"},
  };
  for (const TCommandCall& call : calls) EXPECT_EQ(Eval(call.code), call.expected) << call.code;
  // Rejected calls leave no volumes record. Each record changes one slot and keeps -1 in the
  // others.
  EXPECT_EQ(sound.CallsStartingWith("volumes"),
            (std::vector<std::string>{"volumes -1 -1 -1 -1 0", "volumes 100 -1 -1 -1 -1", "volumes -1 -1 35 -1 -1",
                                      "volumes -1 60 -1 -1 -1"}));
  // The type is checked before the volume.
  EXPECT_TRUE(log.Has(LOG_WARNING, "Invalid sound type 5."));
  EXPECT_TRUE(log.Has(LOG_WARNING, "Invalid sound type -1."));
  EXPECT_TRUE(log.Has(LOG_WARNING, "Invalid volume 101. Volume must be between 0 and 100."));
  EXPECT_TRUE(log.Has(LOG_WARNING, "Invalid volume -1. Volume must be between 0 and 100."));
  // Five warnings: type 5 twice (getVolume and setVolume(5, 101), where the type check stops
  // before the volume), type -1 once, volume 101 once and volume -1 once.
  EXPECT_EQ(log.Count(LOG_WARNING), 5u);
}

TEST_F(SoundCommands, UnknownPropertyName) {
  TLogCapture log;
  // Property names are case-sensitive: 'Volume' is refused.
  EXPECT_EQ(Eval("return getSoundProperty(1, 'Volume')"), "error: snippet:1: Failed to execute command getSoundProperty");
  EXPECT_TRUE(log.Has(LOG_WARNING, "Unsupported property 'Volume'."));
  EXPECT_EQ(log.Records()[0].function, std::string("CmdGetSoundProperty::Do"));
}

TEST_F(SoundCommands, WithoutSoundEngine) {
  // With no engine, each command gives a neutral answer and none raises an error.
  control.sound = nullptr;
  EXPECT_EQ(Eval("return startSound('kespath:a.ogg'), getSoundId('kespath:a.ogg'), stopSound(1), "
                 "toggleSoundPause(1), setSoundProperty(1), getSoundProperty(1, 'balance'), getVolume(0)"),
            "-1, -1, false, false, false, 0, -1");
  // setVolume returns nothing even without an engine.
  EXPECT_EQ(Eval("setVolume(0, 10)"), "");
}

// The sound engine itself, on OpenAL Soft's silent output: a property not
// given keeps the sound's own value, which the engine then scales again.
TEST_F(SoundCommands, SetSoundPropertyWithTheSoundEngine) {
  // The last argument is 0, so a driver choice already in the environment is kept.
  setenv("ALSOFT_DRIVERS", "null", 0);
  TScratchDir dir;
  const std::filesystem::path tone = dir.Path() / "tone.wav";
  const std::vector<uint8_t> bytes = synth::EncodeWav(synth::Tone(440.0, 0.5, 1.0, 22050));
  std::ofstream(tone, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  TSoundFFMPEG engine;
  // Effect group at 50, so the 80 requested below reads back as 40.
  engine.SetVolumes(-1, 50, -1, -1, -1);
  control.sound = &engine;
  EXPECT_EQ(Eval("tone = startSound('kespath:" + tone.string() + "', {flags=1, vol=80, bal=20, lop=true}); "
                 "return tone >= 0"),
            "true");
  // Only balance changes. The engine keeps the requested 80 and loop, then scales the volume by
  // the group.
  EXPECT_EQ(Eval("return setSoundProperty(tone, {flags=1, balance=-40})"), "true");
  EXPECT_EQ(Eval("return getSoundProperty(tone, 'volume'), getSoundProperty(tone, 'balance'), "
                 "getSoundProperty(tone, 'loop')"),
            "40, -40, true");
  EXPECT_EQ(Eval("return stopSound(tone)"), "true");
  // The engine is local to this test, so control must not keep pointing at it.
  control.sound = nullptr;
}

}  // namespace
