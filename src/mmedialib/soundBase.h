// TSoundBase: the sound interface's operations over a list of sound items
// kept under one recursive lock, with the fade logic and the debug listing.
// The concrete engine creates the items, applies volumes and properties and
// streams them; the lock is the one its streaming thread takes too.
#pragma once

#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "mmedialib/soundInterface.h"
#include "mmedialib/soundItem.h"

class TSoundBase : public TSoundInterface {
 public:
  TSoundBase() = default;
  ~TSoundBase() override;

  void MuteAll(bool mute) override;
  bool GetSoundFlagByFile(const TPath& file) override;
  void ResumeAll() override;
  void PauseAll() override;
  void StopAll() override;
  bool StopSound(int soundId) override;
  void StopSoundByFile(const TPath& file) override;
  bool ToggleSoundPause(int soundId) override;
  int GetSoundId(const TPath& file) override;
  std::string GetSoundFile(int soundId) override;
  bool SetSoundProperties(int soundId, int volume, int balance, int kind, bool loop, bool seek) override;
  bool SetSoundPropertiesByFile(const TPath& file, int volume, int balance, int kind, bool loop,
                                bool seek) override;
  void SetSoundValueByFile(const TPath& file, int value) override;
  bool IsSoundPlaying(int soundId) override;
  bool IsSoundPlayingByFile(const TPath& file) override;
  bool IsSoundPaused(int soundId) override;
  int GetVolumeOfSound(int soundId) override;
  int GetRequestedVolumeOfSound(int soundId) override;
  int GetBalanceOfSound(int soundId) override;
  int GetOffsetOfSound(int soundId) override;
  int GetDurationOfSound(int soundId) override;
  bool IsSoundLooped(int soundId) override;
  void EndFade() override;
  void StartFade(int fadeType, int durationMs, bool markAll) override;
  void UpdateFade(bool forceEnd) override;
  void DumpSounds(std::vector<std::string>& lines) override;
  void KeepSound(const TPath& file) override;
  void FadeOutSound(const TPath& file) override;

  // Volume (clamped to 0..100), balance (clamped to -100..100) and loop of
  // one item, and a seek back to its start offset; false for no item.
  virtual bool SetItemProperties(TSoundItem* item, int volume, int balance, int kind, bool loop, bool seek) = 0;

  // "No Fade" ... "Keep"; empty for any other number.
  static std::string GetFadeName(int fadeType);
  int GetItemCount() const;

 protected:
  bool IsSoundLiveByFile(const TPath& file) override;

  // Lookups skip hidden and stopped items. The caller holds the lock.
  TSoundItem* FindItemById(int soundId);
  // Under the lock: ask's answer for the item of the id, none without one.
  template <typename Answer, typename Ask>
  Answer AskItemById(int soundId, Answer none, Ask ask);
  // Compares the '#'-cut full path without regard to case.
  TSoundItem* FindItemByFile(const TPath& file);
  // The last started live item of the file that no fade is lowering.
  TSoundItem* FindNewestItemByFile(const TPath& file);
  // Stops, unlinks and deletes.
  void RemoveItem(TSoundItem* item);
  void RemoveFadedOutItems();
  void StartFadingInItems();
  void FinishFade();
  // The item itself plays; when muted, silenced first.
  void StartItem(TSoundItem& item);

  // Volume of an item of the kind: the group's share, except for the global
  // kind, whose group volume reaches it through the listener gain already.
  int ItemVolume(int volume, int kind) const;
  int TakeNextSoundId() { return nextSoundId_++; }

  std::list<std::unique_ptr<TSoundItem>> items_;
  mutable std::recursive_mutex lock_;

 private:
  int nextSoundId_ = 0;
};
