// The sound and volume commands: scripts start sounds as sound effects and
// address them afterwards by the id the engine gave out, and read and set
// the five volume groups. Without a sound engine every command answers as
// for a sound that is not there.
#include <array>
#include <filesystem>

#include "baselib/log.h"
#include "baselib/utf8string.h"
#include "ksplayer/scripting/playerCommandList.h"
#include "ksplayer/scripting/playerServices.h"
#include "mmedialib/soundInterface.h"

namespace {

// The group codes 0 to 4 index both the volumes array in CmdGetVolume and the argument order of
// SetVolumes in CmdSetVolume, so all three must keep this order.
constexpr int kVolumeGroups = 5;  // music, sound, speech, movie, global
// This is both startSound's volume when no volume flag is given and the upper bound that setVolume
// accepts.
constexpr int kFullVolume = 100;

// A script's sound file: "kespath:" is gone already; a "\" written in the
// game's style becomes "/".
std::filesystem::path SoundFile(const TArgValue& path) {
  // startSound and getSoundId both convert their file this way, so the same sounditem gives
  // getSoundId the same path that startSound played.
  return std::filesystem::path(Utf8ToWxPath(TUtf8String(path.GetPath()), 1));
}

// A missing type argument reads as -1 and is refused here, as is 5 or any other value outside 0 to
// 4.
bool IsSoundType(int type) { return type >= 0 && type < kVolumeGroups; }

// These are the four optional flags that startSound and setSoundProperty share.
void AddSoundFlags(TArgSyntax& syntax) {
  syntax.AddFlag("vol", "volume", kArgInt, false);
  syntax.AddFlagDoc("volume", "0 (mute) to 100 (full).", "", "");
  syntax.AddFlag("bal", "balance", kArgInt, false);
  syntax.AddFlagDoc("balance", "-100 (left) over 0 (centre) to 100 (right).", "", "");
  syntax.AddFlag("lop", "loop", kArgBool, false);
  syntax.AddFlagDoc("loop", "true plays the sound again and again.", "", "");
  syntax.AddFlag("ofs", "offset", kArgInt, false);
  syntax.AddFlagDoc("offset", "A position in milliseconds.", "", "");
}

void AddSoundIdArgument(TArgSyntax& syntax) {
  syntax.AddArg(kArgInt, true);
  syntax.AddArgDoc("soundID", "The id startSound answered.");
}

void AddSoundItemArgument(TArgSyntax& syntax) {
  syntax.AddArg(kArgPath, true);
  syntax.AddArgDoc("sounditem", "The sound file, \"kespath:\" followed by its relative file name.");
}

// The values of the four sound flags that were given.
struct TSoundFlags {
  // A null pointer marks a flag the script did not give. CmdSetSoundProperty relies on this to
  // keep the sound's own value.
  const TArgValue* volume = nullptr;
  const TArgValue* balance = nullptr;
  const TArgValue* loop = nullptr;
  const TArgValue* offset = nullptr;
};

class TSoundCommand : public TCommand {
 protected:
  // The sound file of argument 0 into file; false, with the warning, when
  // there is none.
  bool TakeSoundFile(std::filesystem::path& file, const char* function, const char* missing) const {
    // A missing sounditem logs the caller's own function name and message, so the log shows which
    // command lacked it.
    const TArgValue* path = Argument(0);
    if (!path) {
      KS_LOG_AS(LOG_WARNING, function, "%s", missing);
      return false;
    }
    file = SoundFile(*path);
    return true;
  }
  // The flags are looked up by their long names, the second argument given to AddFlag.
  TSoundFlags GivenFlags() const { return {Flag("volume"), Flag("balance"), Flag("loop"), Flag("offset")}; }
  // A missing id reads as -1, the same id startSound answers for a sound that did not start.
  // Passing that id on therefore answers false or -1 without asking the engine.
  int SoundIdArgument() const { return IntArgument(0, -1); }
};

class CmdStartSound : public TSoundCommand {
 public:
  static constexpr const char* kName = "startSound";
  static constexpr const char* kEntryName = "lua_CmdStartSound";

  static void BuildSyntax(TArgSyntax& syntax) {
    syntax.SetVersion("4.0");
    syntax.description = "Plays a sound file.";
    AddSoundItemArgument(syntax);
    AddSoundFlags(syntax);
    syntax.AddResult("soundID", "The id of the started sound, -1 when it did not start.");
  }

  // A flag the script leaves out keeps the member's initial value: volume 100, balance 0, no loop,
  // offset 0.
  bool Do() override {
    if (!TakeSoundFile(file_, "CmdStartSound::Do", "startSound without sounditem")) return false;
    const TSoundFlags flags = GivenFlags();
    if (flags.volume) volume_ = flags.volume->GetInt();
    if (flags.balance) balance_ = flags.balance->GetInt();
    if (flags.loop) loop_ = flags.loop->GetBool();
    if (flags.offset) offset_ = flags.offset->GetInt();
    return Redo();
  }
  bool Redo() override {
    TSoundInterface* sound = CommandSoundEngine();
    // The sound is started in the kSoundEffect group. Without a sound engine the answer is -1, as
    // for a sound that did not start.
    result_.SetInt(sound ? sound->StartSound(file_, volume_, balance_, loop_, kSoundEffect, false, offset_) : -1);
    return true;
  }

 private:
  std::filesystem::path file_;
  int volume_ = kFullVolume;
  int balance_ = 0;
  bool loop_ = false;
  int offset_ = 0;
};

// stopSound and toggleSoundPause: one id in, whether a live sound had it out.
template <class TCmd>
class TSoundIdCommand : public TSoundCommand {
 public:
  // TCmd supplies only Apply; this class reads the id and builds the answer. A new id command
  // therefore needs only kName, kEntryName, BuildSyntax and a static Apply.
  bool Do() override {
    soundId_ = SoundIdArgument();
    return Redo();
  }
  bool Redo() override {
    TSoundInterface* sound = CommandSoundEngine();
    // The -1 test comes first, so the engine is never asked about -1, and a missing engine also
    // answers false.
    result_.SetBool(soundId_ != -1 && sound && TCmd::Apply(*sound, soundId_));
    return true;
  }

 protected:
  int soundId_ = -1;
};

class CmdStopSound : public TSoundIdCommand<CmdStopSound> {
 public:
  static constexpr const char* kName = "stopSound";
  static constexpr const char* kEntryName = "lua_CmdStopSound";

  static void BuildSyntax(TArgSyntax& syntax) {
    syntax.SetVersion("4.0");
    syntax.description = "Stops the specified sound.";
    AddSoundIdArgument(syntax);
    syntax.AddResult("status", "true when the sound was found and stopped.");
  }
  static bool Apply(TSoundInterface& sound, int id) { return sound.StopSound(id); }
};

class CmdToggleSoundPause : public TSoundIdCommand<CmdToggleSoundPause> {
 public:
  static constexpr const char* kName = "toggleSoundPause";
  static constexpr const char* kEntryName = "lua_CmdToggleSoundPause";

  static void BuildSyntax(TArgSyntax& syntax) {
    syntax.SetVersion("4.0");
    syntax.description = "Pause/resume the specified sound.";
    AddSoundIdArgument(syntax);
    syntax.AddResult("status", "true when the sound was found and paused or resumed.");
  }
  static bool Apply(TSoundInterface& sound, int id) { return sound.ToggleSoundPause(id); }
};

class CmdGetSoundId : public TSoundCommand {
 public:
  static constexpr const char* kName = "getSoundId";
  static constexpr const char* kEntryName = "lua_CmdGetSoundId";

  static void BuildSyntax(TArgSyntax& syntax) {
    syntax.SetVersion("4.0");
    syntax.description = "Gets the sound ID of the specified sound if it is currently active.";
    AddSoundItemArgument(syntax);
    syntax.AddResult("soundID", "The id of the playing sound of that file, else -1.");
  }

  bool Do() override {
    // Without a sounditem Do returns false and Redo does not run.
    return TakeSoundFile(file_, "CmdGetSoundId::Do", "getSoundId without sounditem") && Redo();
  }
  bool Redo() override {
    TSoundInterface* sound = CommandSoundEngine();
    result_.SetInt(sound ? sound->GetSoundId(file_) : -1);
    return true;
  }

 private:
  std::filesystem::path file_;
};

// The properties scripts may read, in the order the names are matched, with
// what each answers for an id no live sound has.
struct TSoundProperty {
  // Use isBool to choose between SetBool and SetInt for the answer. A bool is answered as value !=
  // 0.
  const char* name;
  bool isBool;
  // This value is answered only when there is no sound engine; with an engine, the engine's own
  // reading is used.
  int missing;
};
// The index of each entry is the case number in ReadSoundProperty, from volume at 0 to paused at
// 6, so the two must be reordered together.
constexpr std::array<TSoundProperty, 7> kSoundProperties = {{
    {"volume", false, -1},
    {"balance", false, 0},
    {"offset", false, -1},
    {"duration", false, -1},
    {"loop", true, 0},
    {"playing", true, 0},
    {"paused", true, 0},
}};

// The three bool readings come back as 0 or 1. Any index of 6 or more falls to paused.
int ReadSoundProperty(TSoundInterface& sound, size_t property, int id) {
  switch (property) {
    case 0: return sound.GetVolumeOfSound(id);
    case 1: return sound.GetBalanceOfSound(id);
    case 2: return sound.GetOffsetOfSound(id);
    case 3: return sound.GetDurationOfSound(id);
    case 4: return sound.IsSoundLooped(id);
    case 5: return sound.IsSoundPlaying(id);
    default: return sound.IsSoundPaused(id);
  }
}

class CmdGetSoundProperty : public TSoundCommand {
 public:
  static constexpr const char* kName = "getSoundProperty";
  static constexpr const char* kEntryName = "lua_CmdGetSoundProperty";

  static void BuildSyntax(TArgSyntax& syntax) {
    syntax.SetVersion("4.0");
    syntax.description = "Return the requested sound property";
    AddSoundIdArgument(syntax);
    syntax.AddArg(kArgString, true);
    syntax.AddArgDoc("property", "volume, balance, offset, duration, loop, playing or paused.");
    syntax.AddResult("property", "The property's value (int or bool).");
  }

  bool Do() override {
    soundId_ = SoundIdArgument();
    const std::string wanted = StringArgument(1);
    // An unmatched name leaves property_ at 7 and returns false before Redo, so Redo only ever
    // indexes 0 to 6.
    for (property_ = 0; property_ < kSoundProperties.size(); ++property_)
      if (wanted == kSoundProperties[property_].name) return Redo();
    KS_LOG_AS(LOG_WARNING, "CmdGetSoundProperty::Do", "Unsupported property '%s'.", wanted.c_str());
    return false;
  }
  bool Redo() override {
    // No sound at all answers -1, whatever the property.
    if (soundId_ == -1) {
      // This answer is an int even for a bool property, so getSoundProperty with id -1 and
      // "playing" answers -1, not false.
      result_.SetInt(-1);
      return true;
    }
    const TSoundProperty& property = kSoundProperties[property_];
    TSoundInterface* sound = CommandSoundEngine();
    // Worked example without an engine: "volume" answers -1, and "loop" gives missing 0, which
    // becomes false.
    const int value = sound ? ReadSoundProperty(*sound, property_, soundId_) : property.missing;
    if (property.isBool)
      result_.SetBool(value != 0);
    else
      result_.SetInt(value);
    return true;
  }

 private:
  int soundId_ = -1;
  size_t property_ = 0;
};

class CmdSetSoundProperty : public TSoundCommand {
 public:
  static constexpr const char* kName = "setSoundProperty";
  static constexpr const char* kEntryName = "lua_CmdSetSoundProperty";

  static void BuildSyntax(TArgSyntax& syntax) {
    syntax.SetVersion("4.0");
    syntax.description = "Sets properties of the specified sound.";
    AddSoundIdArgument(syntax);
    AddSoundFlags(syntax);
    syntax.AddResult("status", "true when the sound was found.");
  }

  bool Do() override {
    soundId_ = SoundIdArgument();
    flags_ = GivenFlags();
    return Redo();
  }
  bool Redo() override {
    TSoundInterface* sound = CommandSoundEngine();
    // With id -1 or no engine, the answer is false and the engine is not touched.
    if (soundId_ == -1 || !sound) {
      result_.SetBool(false);
      return true;
    }
    // The engine sets volume, balance and loop together: what the script
    // did not give keeps the sound's own value. An offset other than 0
    // seeks the sound back to where it was started.
    const int volume = flags_.volume ? flags_.volume->GetInt() : sound->GetRequestedVolumeOfSound(soundId_);
    const int balance = flags_.balance ? flags_.balance->GetInt() : sound->GetBalanceOfSound(soundId_);
    const bool loop = flags_.loop ? flags_.loop->GetBool() : sound->IsSoundLooped(soundId_);
    // Only whether the offset is non-zero reaches the engine: -ofs 500 and -ofs -1 both give seek
    // true, and -ofs 0 gives false.
    const bool seek = flags_.offset && flags_.offset->GetInt() != 0;
    // The properties are set in the kSoundEffect group, the same group startSound plays in.
    result_.SetBool(sound->SetSoundProperties(soundId_, volume, balance, kSoundEffect, loop, seek));
    return true;
  }

 private:
  int soundId_ = -1;
  TSoundFlags flags_;
};

void AddVolumeTypeArgument(TArgSyntax& syntax) {
  syntax.AddArg(kArgInt, true);
  syntax.AddArgDoc("type", "eMusicVolume, eSoundVolume, eSpeechVolume, eMovieVolume or eGlobalVolume.");
}

// The type, checked; false (logged) outside the five groups.
bool CheckSoundType(int type, const char* function) {
  // Worked example: a type of 5 logs "Invalid sound type 5." and the command fails without running
  // Redo.
  if (IsSoundType(type)) return true;
  KS_LOG_AS(LOG_WARNING, function, "Invalid sound type %d.", type);
  return false;
}

class CmdGetVolume : public TCommand {
 public:
  static constexpr const char* kName = "getVolume";
  static constexpr const char* kEntryName = "lua_CmdGetVolume";

  static void BuildSyntax(TArgSyntax& syntax) {
    syntax.description = "Returns the general volume for background music, sound or speech output.";
    AddVolumeTypeArgument(syntax);
    syntax.AddResult("volume", "0 to 100.");
  }

  bool Do() override {
    type_ = IntArgument(0, -1);
    // Redo runs only after the type has passed the check, so type_ lies within 0 to 4 when it
    // indexes volumes.
    return CheckSoundType(type_, "CmdGetVolume::Do") && Redo();
  }
  bool Redo() override {
    TSoundInterface* sound = CommandSoundEngine();
    if (!sound) {
      // Without an engine the answer is -1, which lies outside the documented 0 to 100.
      result_.SetInt(-1);
      return true;
    }
    // The array order is the group codes 0 to 4. All five volumes are read on each call, and type_
    // picks one.
    const std::array<int, kVolumeGroups> volumes = {sound->GetMusicVolume(), sound->GetSoundVolume(),
                                                    sound->GetSpeechVolume(), sound->GetMovieVolume(),
                                                    sound->GetGlobalVolume()};
    result_.SetInt(volumes[static_cast<size_t>(type_)]);
    return true;
  }

 private:
  int type_ = 0;
};

class CmdSetVolume : public TCommand {
 public:
  static constexpr const char* kName = "setVolume";
  static constexpr const char* kEntryName = "lua_CmdSetVolume";

  static void BuildSyntax(TArgSyntax& syntax) {
    syntax.description = "Sets the general volume for background music, sound or speech output.";
    AddVolumeTypeArgument(syntax);
    syntax.AddArg(kArgInt, true);
    syntax.AddArgDoc("volume", "0 to 100.");
  }

  bool Do() override {
    type_ = IntArgument(0, -1);
    if (!CheckSoundType(type_, "CmdSetVolume::Do")) return false;
    // The volume is read only after the type is valid. A missing volume reads as -1 and is refused
    // as out of range.
    volume_ = IntArgument(1, -1);
    if (volume_ < 0 || volume_ > kFullVolume) {
      KS_LOG_AS(LOG_WARNING, "CmdSetVolume::Do", "Invalid volume %d. Volume must be between 0 and 100.", volume_);
      return false;
    }
    return Redo();
  }
  bool Redo() override {
    TSoundInterface* sound = CommandSoundEngine();
    // Without an engine nothing is set, yet the command still succeeds; setVolume has no result to
    // fill.
    if (!sound) return true;
    // -1 leaves the other groups as they are.
    std::array<int, kVolumeGroups> volumes;
    volumes.fill(-1);
    volumes[static_cast<size_t>(type_)] = volume_;
    // Worked example: type 2 (speech) with volume 40 calls SetVolumes(-1, -1, 40, -1, -1).
    sound->SetVolumes(volumes[0], volumes[1], volumes[2], volumes[3], volumes[4]);
    return true;
  }

 private:
  int type_ = 0;
  int volume_ = 0;
};

}  // namespace

// These definitions are the only names this file places outside its anonymous namespace.
const TCommandDefinition kCmdGetVolume = DefineCommand<CmdGetVolume>();
const TCommandDefinition kCmdSetVolume = DefineCommand<CmdSetVolume>();
const TCommandDefinition kCmdStartSound = DefineCommand<CmdStartSound>();
const TCommandDefinition kCmdStopSound = DefineCommand<CmdStopSound>();
const TCommandDefinition kCmdGetSoundId = DefineCommand<CmdGetSoundId>();
const TCommandDefinition kCmdGetSoundProperty = DefineCommand<CmdGetSoundProperty>();
const TCommandDefinition kCmdSetSoundProperty = DefineCommand<CmdSetSoundProperty>();
const TCommandDefinition kCmdToggleSoundPause = DefineCommand<CmdToggleSoundPause>();
