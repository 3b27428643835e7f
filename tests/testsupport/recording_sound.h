// Test helper: a sound engine that plays nothing and records every call as a
// text line ("play door.ogg vol 80 bal -10 loop 0 kind 1 ..."), so a test
// can check what the runtime asked for and compare whole runs. Sounds it was
// asked to play count as playing until stopped; a test can change that set
// and make starts fail.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "mmedialib/soundInterface.h"

class TRecordingSound : public TSoundInterface {
 public:
  std::vector<std::string> calls;
  // Files (as given) that count as playing.
  std::set<std::string> playing;
  // -1 makes every start fail; otherwise ids count up from here.
  int nextId = 1;

  // Clears only the recorded lines: the playing set and nextId keep their values, so a sound
  // started before still counts as playing.
  void Clear() { calls.clear(); }
  // The recorded lines that start with the prefix ("play", "stop" ...).
  std::vector<std::string> CallsStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    // Matches on a plain prefix, so "stop" finds "stop all", "stop id 3" and "stop door.ogg"
    // alike; a line shorter than the prefix never matches.
    for (const std::string& call : calls)
      if (call.compare(0, prefix.size(), prefix) == 0) found.push_back(call);
    return found;
  }

  void MuteAll(bool mute) override {
    muted_ = mute;
    // std::to_string of a bool writes 1 or 0, so the line reads "mute 1" or "mute 0".
    Note("mute " + std::to_string(mute));
  }
  bool GetSoundFlagByFile(const TPath& file) override {
    Note("flag " + Name(file));
    return false;
  }
  void ResumeAll() override { Note("resume all"); }
  void PauseAll() override { Note("pause all"); }
  void StopAll() override {
    Note("stop all");
    // Stopping everything empties the playing set, so IsSoundPlayingByFile answers false
    // afterwards for every file.
    playing.clear();
  }
  int Play(const TPath& file, int volume, int balance, bool loop, bool reuse, bool fadeIn, int kind,
           int offsetMs) override {
    // The line is recorded before the failure check, so a start that fails still shows up in
    // calls.
    Note("play " + Name(file) + " vol " + std::to_string(volume) + " bal " + std::to_string(balance) + " loop " +
         std::to_string(loop) + " reuse " + std::to_string(reuse) + " fade " + std::to_string(fadeIn) + " kind " +
         std::to_string(kind) + " offset " + std::to_string(offsetMs));
    // With nextId at -1 the start fails, returns -1 and adds nothing to playing. Otherwise ids run
    // 1, 2, 3 for three starts from the default.
    if (nextId < 0) return -1;
    // The playing set is keyed by the path's generic form, so a test that adds names by hand must
    // use forward slashes.
    playing.insert(Name(file));
    return nextId++;
  }
  bool StopSound(int soundId) override {
    // Ids are not mapped back to files, so stopping by id leaves the playing set as it was.
    Note("stop id " + std::to_string(soundId));
    return true;
  }
  void StopSoundByFile(const TPath& file) override {
    Note("stop " + Name(file));
    playing.erase(Name(file));
  }
  bool ToggleSoundPause(int soundId) override {
    Note("toggle pause " + std::to_string(soundId));
    return true;
  }
  int GetSoundId(const TPath& file) override {
    Note("id of " + Name(file));
    return -1;
  }
  std::string GetSoundFile(int soundId) override {
    Note("file of " + std::to_string(soundId));
    return {};
  }
  bool SetSoundProperties(int soundId, int volume, int balance, int kind, bool loop, bool seek) override {
    Note("properties id " + std::to_string(soundId) + Properties(volume, balance, kind, loop, seek));
    return true;
  }
  bool SetSoundPropertiesByFile(const TPath& file, int volume, int balance, int kind, bool loop,
                                bool seek) override {
    Note("properties " + Name(file) + Properties(volume, balance, kind, loop, seek));
    // Answers true only while the file counts as playing, so a test can make a property change
    // fail by erasing the file from the set.
    return playing.count(Name(file)) > 0;
  }
  void SetSoundValueByFile(const TPath& file, int value) override {
    Note("value " + Name(file) + " " + std::to_string(value));
  }
  // Queries by id answer fixed values and record nothing, so they never appear in calls.
  bool IsSoundPlaying(int soundId) override { return false; }
  bool IsSoundPlayingByFile(const TPath& file) override {
    Note("playing? " + Name(file));
    return playing.count(Name(file)) > 0;
  }
  bool IsSoundPaused(int) override { return false; }
  int GetVolumeOfSound(int) override { return 0; }
  int GetBalanceOfSound(int) override { return 0; }
  int GetOffsetOfSound(int) override { return 0; }
  int GetDurationOfSound(int) override { return 0; }
  bool IsSoundLooped(int) override { return false; }
  void EndFade() override { Note("end fade"); }
  void StartFade(int fadeType, int durationMs, bool markAll) override {
    Note("fade " + std::to_string(fadeType) + " " + std::to_string(durationMs) + " mark " + std::to_string(markAll));
  }
  void UpdateFade(bool forceEnd) override { Note("fade step " + std::to_string(forceEnd)); }
  // Leaves the list untouched and records nothing.
  void DumpSounds(std::vector<std::string>&) override {}
  void KeepSound(const TPath& file) override { Note("keep " + Name(file)); }
  void RemoveFinishedSounds() override { Note("remove finished"); }
  void FadeOutSound(const TPath& file) override {
    Note("fade out " + Name(file));
    // The fade ends at once here: the file stops counting as playing on this call.
    playing.erase(Name(file));
  }
  void ApplyVolumes(int music, int sound, int speech, int movie, int global) override {
    Note("volumes " + std::to_string(music) + " " + std::to_string(sound) + " " + std::to_string(speech) + " " +
         std::to_string(movie) + " " + std::to_string(global));
  }

 private:
  // generic_string keeps recorded lines the same on every platform's path separator.
  static std::string Name(const TPath& file) { return file.generic_string(); }
  static std::string Properties(int volume, int balance, int kind, bool loop, bool seek) {
    return " vol " + std::to_string(volume) + " bal " + std::to_string(balance) + " kind " + std::to_string(kind) +
           " loop " + std::to_string(loop) + " seek " + std::to_string(seek);
  }
  void Note(std::string line) { calls.push_back(std::move(line)); }
};
