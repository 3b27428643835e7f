// TSoundFFMPEG: the sound engine the player creates. It makes the sound
// items (each plays its file from memory through a soundengine::Stream),
// applies volumes and item properties, deletes finished items one frame
// after they finished, and runs the one streaming thread that keeps every
// item's OpenAL buffers filled for the engine's whole life.
//
// Use: construct it (the thread starts), SetDisabled(true) for a run without
// sound, SetVolumes with the configured volumes; then once per frame
// RemoveFinishedSounds and UpdateFade. The audio device opens with the first
// sound that plays, never for a disabled engine.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "mmedialib/soundBase.h"

class TFFMPEGSoundItem;

class TSoundFFMPEG : public TSoundBase {
 public:
  TSoundFFMPEG();
  // Stops the thread, then every sound.
  ~TSoundFFMPEG() override;

  int Play(const TPath& file, int volume, int balance, bool loop, bool reuse, bool fadeIn, int kind,
           int offsetMs) override;
  void RemoveFinishedSounds() override;
  void ApplyVolumes(int music, int sound, int speech, int movie, int global) override;
  bool SetItemProperties(TSoundItem* item, int volume, int balance, int kind, bool loop, bool seek) override;

  // Processor time the streaming thread has used so far, in microseconds.
  int64_t GetStreamingCpuMicroseconds() const { return streamingCpuMicroseconds_.load(); }

  // How long the streaming thread sleeps between passes.
  static constexpr int kStreamingPassMs = 2;

 private:
  // A stopped item of the file (cut path, compared with case) that is kept
  // for reuse. The caller holds the lock.
  TFFMPEGSoundItem* FindReusableItem(const std::string& key);
  // Deletes the items hidden in the previous frame.
  void DeletePendingItems();
  // Hides items whose sound has been heard to its end.
  void CollectFinishedItems();
  void StreamingThreadMain();

  // The global volume when the engine was made: every later global volume
  // is taken relative to it.
  int globalVolumeAtCreation_;
  int derivedGlobalVolume_;
  std::atomic<bool> runStreaming_{true};
  std::atomic<int64_t> streamingCpuMicroseconds_{0};
  // Last: it starts once everything it uses exists.
  std::thread streamingThread_;
};
