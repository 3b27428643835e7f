// TSoundItem: one sound of the engine's item list, as the list logic sees it
// (flags, fade role, kind); what it plays through belongs to the concrete
// engine's items. The list lock guards every field.
#pragma once

#include <string>

// How an item takes part in the running fade.
enum TFadeRole : int {
  kFadeRoleNone = 0,
  kFadeRoleIn = 1,     // raised from silence by the fade
  kFadeRoleOut = 2,    // lowered by the fade, then deleted
  kFadeRoleKept = 10,  // spared by a fade that marks every item
};

class TSoundItem {
 public:
  virtual ~TSoundItem() = default;

  virtual void Play() = 0;
  virtual void Stop() = 0;
  virtual void SetValue(int value) = 0;
  // Gain from the effective volume.
  virtual void ApplyGain() = 0;
  virtual void Silence() = 0;
  // The effective volume times factor (0..1).
  virtual void ApplyFadeGain(float factor) = 0;
  virtual int GetEffectiveVolume() const = 0;
  // The volume the sound was given, before its group's share.
  virtual int GetRequestedVolume() const = 0;
  // -100..100.
  virtual int GetBalance() const = 0;
  virtual bool IsPlaying() const = 0;
  virtual bool GetFlag() const = 0;
  // Position and length in ms, -1 when unknown.
  virtual int GetOffset() const = 0;
  virtual int GetDuration() const = 0;
  virtual bool IsLooped() const = 0;
  virtual void Pause() = 0;

  // The sound's full path cut before its first '#'.
  std::string file;
  int soundId = -1;
  bool paused = false;
  bool stopped = false;
  // Stays in the list when stopped, for the next start of its file to reuse.
  bool streamed = false;
  // Finished and waiting for deletion: no lookup finds it.
  bool hidden = false;
  int fadeRole = kFadeRoleNone;
  int kind = 0;
};
