// A sound item over one soundengine::Stream.
#include "mmedialib/ffmpegSoundItem.h"

#include <cmath>

#include "baselib/composedfileManager.h"

// The stream reads memoryFile_'s bytes, so it is stopped and destroyed before they are freed.
TFFMPEGSoundItem::~TFFMPEGSoundItem() {
  if (stream_) stream_->Stop();
  stream_.reset();
  memoryFile_.Free();
}

bool TFFMPEGSoundItem::Load(const std::string& path, bool loop) {
  // A file of zero length counts as a failure, like one that cannot be read.
  if (!TComposedFileManager::GetMemoryFile(memoryFile_, path) || memoryFile_.GetLength() <= 0) return false;
  // The stream keeps reading memoryFile_'s buffer for as long as it plays.
  stream_ = std::make_unique<soundengine::Stream>(memoryFile_.Data(), static_cast<size_t>(memoryFile_.GetLength()),
                                                  loop, path);
  return true;
}

void TFFMPEGSoundItem::ApplyGainUnlessMuted(bool muted) {
  if (muted)
    Silence();
  else
    ApplyGain();
}

void TFFMPEGSoundItem::Play() {
  if (stream_) stream_->Start();
}

void TFFMPEGSoundItem::Stop() {
  if (stream_) stream_->Stop();
}

// Does nothing for this kind of item.
void TFFMPEGSoundItem::SetValue(int) {}

void TFFMPEGSoundItem::ApplyGain() {
  // effectiveVolume is on a 0..100 scale: 80 gives gain 0.8.
  if (stream_) stream_->SetGain(effectiveVolume / 100.0f);
}

void TFFMPEGSoundItem::Silence() {
  if (stream_) stream_->SetGain(0.0f);
}

void TFFMPEGSoundItem::ApplyFadeGain(float factor) {
  // The fade scales the same gain: volume 80 at factor 0.5 gives 0.4.
  if (stream_) stream_->SetGain(effectiveVolume * factor / 100.0f);
}

int TFFMPEGSoundItem::GetEffectiveVolume() const { return static_cast<int>(effectiveVolume); }

// -1..1 becomes -100..100, rounded: 0.25 gives 25, -0.5 gives -50.
int TFFMPEGSoundItem::GetBalance() const { return static_cast<int>(std::lround(balance * 100.0f)); }

bool TFFMPEGSoundItem::IsPlaying() const { return stream_ && stream_->GetState() == soundengine::kStreamPlaying; }

bool TFFMPEGSoundItem::GetFlag() const { return false; }

// -1 when no stream was loaded; GetDuration does the same.
int TFFMPEGSoundItem::GetOffset() const { return stream_ ? stream_->GetPosition() : -1; }

int TFFMPEGSoundItem::GetDuration() const { return stream_ ? stream_->GetLength() : -1; }

bool TFFMPEGSoundItem::IsLooped() const { return stream_ && stream_->IsLooping(); }

void TFFMPEGSoundItem::Pause() {
  if (stream_) stream_->Pause();
}
