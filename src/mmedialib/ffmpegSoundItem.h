// TFFMPEGSoundItem: a sound item that owns its encoded file in memory and the
// stream that plays it.
#pragma once

#include <memory>
#include <string>

#include "baselib/memfile.h"
#include "mmedialib/soundItem.h"
#include "mmedialib/soundStream.h"

class TFFMPEGSoundItem : public TSoundItem {
 public:
  TFFMPEGSoundItem() = default;
  ~TFFMPEGSoundItem() override;

  // Reads the whole file (a container entry or a plain file) and opens its
  // stream; false when the file gave no bytes.
  bool Load(const std::string& path, bool loop);
  soundengine::Stream* GetStream() const { return stream_.get(); }
  // Gain 0 while muted, else from the effective volume.
  void ApplyGainUnlessMuted(bool muted);

  void Play() override;
  void Stop() override;
  void SetValue(int value) override;
  void ApplyGain() override;
  void Silence() override;
  void ApplyFadeGain(float factor) override;
  int GetEffectiveVolume() const override;
  int GetRequestedVolume() const override { return volume; }
  int GetBalance() const override;
  bool IsPlaying() const override;
  bool GetFlag() const override;
  int GetOffset() const override;
  int GetDuration() const override;
  bool IsLooped() const override;
  void Pause() override;

  // The requested volume (0..100 once the properties were set).
  int volume = 0;
  // The volume scaled by the kind's group.
  float effectiveVolume = 0.0f;
  // -1 left .. 1 right.
  float balance = 0.0f;
  // Start position in ms.
  int offset = 0;

 private:
  // The stream reads these bytes: declared first, so it goes last.
  TMemoryFile memoryFile_;
  std::unique_ptr<soundengine::Stream> stream_;
};
