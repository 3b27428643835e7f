// TSoundInterface: the abstract sound engine every other part of the player
// talks to. It keeps what any engine shares (the five volume groups, the
// disabled and muted flags, the running fade, the current background music)
// and the start rules of the sound kinds; everything that touches playing
// sounds is virtual and lives in the concrete engine. The runtime and the
// renderer's blocking transitions also reach it through signals 4096..4112,
// so they need not know its class.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "baselib/signalslot.h"
#include "baselib/stopwatch.h"

// Sound kinds: which volume group a sound belongs to and how it starts.
enum TSoundKind : int {
  kSoundMusic = 0,
  kSoundEffect = 1,
  kSoundSpeech = 2,
  kSoundCharacter = 3,  // a character's looped walking sound
  kSoundMovie = 4,
  kSoundGlobal = 5,
};

// Fade types of the one running fade.
enum TSoundFadeType : int {
  kFadeNone = 0,
  kFadeIn = 1,
  kFadeOut = 2,
  kFadeInAndOut = 3,
  kFadeToNew = 4,
  kFadeKeep = 5,
};

// The signal codes the engine answers are in baselib/signalslot.h.

class TSoundInterface : public TSignalSlot {
 public:
  using TPath = std::filesystem::path;

  TSoundInterface() = default;
  ~TSoundInterface() override = default;
  TSoundInterface(const TSoundInterface&) = delete;
  TSoundInterface& operator=(const TSoundInterface&) = delete;

  // Answers the sound signals (see the codes above); the reply's code is 0
  // unless a value is answered.
  void OnSignal(const TSignalMessage& message, TSignalMessage& reply) override;

  // value scaled by the volume of the kind's group, truncated; 0 for an
  // unknown kind.
  int ScaleVolume(int value, int kind) const;
  void SetDisabled(bool disabled) { disabled_ = disabled; }
  bool IsDisabled() const { return disabled_; }
  bool IsMuted() const { return muted_; }

  // Safe on any thread: the end-of-run guard reads them while the main
  // thread may be anywhere.
  int GetMusicVolume() const { return musicVolume_.load(std::memory_order_relaxed); }
  int GetSoundVolume() const { return soundVolume_.load(std::memory_order_relaxed); }
  int GetSpeechVolume() const { return speechVolume_.load(std::memory_order_relaxed); }
  int GetMovieVolume() const { return movieVolume_.load(std::memory_order_relaxed); }
  int GetGlobalVolume() const { return globalVolume_.load(std::memory_order_relaxed); }
  // 0..100 replaces a group's volume; anything else (-1 above all) leaves it.
  void SetVolumes(int music, int sound, int speech, int movie, int global);

  // Starts a sound by the rules of its kind; answers its id or -1 (always -1
  // while disabled). Music loops and replaces the current music only when
  // the file differs or nothing of it plays any more; it fades the old one
  // out only when fade is set.
  int StartSound(const TPath& file, int volume, int balance, bool loop, int kind, bool fade, int offsetMs);
  // Marks the current music kept when it is this file, so a fade of all
  // sounds spares it.
  void KeepMusicIfCurrent(const TPath& file);
  void KeepCurrentMusic();
  // Fades out (or stops) the current music and forgets it.
  void StopMusic(bool fade);
  const TPath& GetCurrentMusic() const { return currentMusic_; }

  // The part of a sound's full path that identifies it: container entries
  // carry a '#'-suffix that later references may not repeat.
  static std::string SoundKey(const TPath& file);

  // Everything below touches playing sounds; operations by file address the
  // first live item whose file matches by SoundKey.
  virtual void MuteAll(bool mute) = 0;
  virtual bool GetSoundFlagByFile(const TPath& file) = 0;
  virtual void ResumeAll() = 0;
  virtual void PauseAll() = 0;
  virtual void StopAll() = 0;
  virtual int Play(const TPath& file, int volume, int balance, bool loop, bool reuse, bool fadeIn, int kind,
                   int offsetMs) = 0;
  virtual bool StopSound(int soundId) = 0;
  virtual void StopSoundByFile(const TPath& file) = 0;
  virtual bool ToggleSoundPause(int soundId) = 0;
  virtual int GetSoundId(const TPath& file) = 0;
  virtual std::string GetSoundFile(int soundId) = 0;
  virtual bool SetSoundProperties(int soundId, int volume, int balance, int kind, bool loop, bool seek) = 0;
  virtual bool SetSoundPropertiesByFile(const TPath& file, int volume, int balance, int kind, bool loop,
                                        bool seek) = 0;
  virtual void SetSoundValueByFile(const TPath& file, int value) = 0;
  virtual bool IsSoundPlaying(int soundId) = 0;
  virtual bool IsSoundPlayingByFile(const TPath& file) = 0;
  virtual bool IsSoundPaused(int soundId) = 0;
  // The effective volume: the sound's own scaled by its group.
  virtual int GetVolumeOfSound(int soundId) = 0;
  // The volume the sound was given (0..100, before its group's share); -1
  // when no live sound has the id. A script that changes some of a sound's
  // properties keeps the others with it. An engine that keeps no such
  // volume can only answer the effective one.
  virtual int GetRequestedVolumeOfSound(int soundId) { return GetVolumeOfSound(soundId); }
  virtual int GetBalanceOfSound(int soundId) = 0;
  virtual int GetOffsetOfSound(int soundId) = 0;
  virtual int GetDurationOfSound(int soundId) = 0;
  virtual bool IsSoundLooped(int soundId) = 0;
  virtual void EndFade() = 0;
  virtual void StartFade(int fadeType, int durationMs, bool markAll) = 0;
  virtual void UpdateFade(bool forceEnd) = 0;
  virtual void DumpSounds(std::vector<std::string>& lines) = 0;
  // Spares the file's sound from the next fade that marks every sound: the
  // newest live copy, and only one that takes no part in a fade yet.
  virtual void KeepSound(const TPath& file) = 0;
  virtual void RemoveFinishedSounds() = 0;
  virtual void FadeOutSound(const TPath& file) = 0;
  // -1 leaves a group alone.
  virtual void ApplyVolumes(int music, int sound, int speech, int movie, int global) = 0;

 protected:
  // Whether a live item (neither stopped nor finished) plays the file, so
  // that music stopped some other way starts again. An engine that keeps no
  // items cannot tell and counts the current music as playing.
  virtual bool IsSoundLiveByFile(const TPath& file) { return true; }

  bool disabled_ = false;
  // The movie's audio thread asks for it (signal 4097) while the main
  // thread mutes and unmutes.
  std::atomic<bool> muted_{false};
  int fadeType_ = kFadeNone;
  TStopwatch fadeTimer_;
  float fadeDurationMs_ = 0.0f;
  TPath currentMusic_;
  // Written on the main thread only; see the getters.
  std::atomic<int> soundVolume_{100};
  std::atomic<int> musicVolume_{100};
  std::atomic<int> speechVolume_{100};
  std::atomic<int> movieVolume_{100};
  std::atomic<int> globalVolume_{100};
};
