// The concrete sound engine: item creation, volumes, finished items and the
// streaming thread.
#include "mmedialib/soundFFMPEG.h"

#include <algorithm>
#include <chrono>

#include "baselib/log.h"
#include "mmedialib/audioDevice.h"
#include "mmedialib/ffmpegSoundItem.h"
#include "platform/threadInfo.h"

namespace {

using TLock = std::lock_guard<std::recursive_mutex>;

TFFMPEGSoundItem* AsStreamItem(TSoundItem* item) { return static_cast<TFFMPEGSoundItem*>(item); }

// The source's horizontal offset per unit of balance; it stands 0.1 in front
// of the listener.
constexpr float kSourceDepth = -0.1f;

}  // namespace

TSoundFFMPEG::TSoundFFMPEG()
    : globalVolumeAtCreation_(GetGlobalVolume()),
      derivedGlobalVolume_(GetGlobalVolume() * GetGlobalVolume() / 100),
      streamingThread_([this] { StreamingThreadMain(); }) {}

TSoundFFMPEG::~TSoundFFMPEG() {
  runStreaming_ = false;
  if (streamingThread_.joinable()) streamingThread_.join();
  StopAll();
}

void TSoundFFMPEG::StreamingThreadMain() {
  NameCurrentThread("ks-sound");
  while (runStreaming_) {
    {
      TLock lock(lock_);
      // Hidden items too: their last buffers may still be heard.
      for (auto& entry : items_) {
        soundengine::Stream* stream = AsStreamItem(entry.get())->GetStream();
        if (!stream || !stream->Update()) continue;
        // A playing stream whose source ran dry is started again.
        if (stream->GetState() == soundengine::kStreamPaused || !stream->HasSource() || !stream->IsSourcePlaying())
          stream->Play();
      }
    }
    streamingCpuMicroseconds_ = CurrentThreadCpuMicroseconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(kStreamingPassMs));
  }
}

TFFMPEGSoundItem* TSoundFFMPEG::FindReusableItem(const std::string& key) {
  for (auto& item : items_)
    if (!item->hidden && item->stopped && item->file == key) return AsStreamItem(item.get());
  return nullptr;
}

int TSoundFFMPEG::Play(const TPath& file, int volume, int balance, bool loop, bool reuse, bool fadeIn, int kind,
                       int offsetMs) {
  const std::string key = SoundKey(file);
  // A reused item is in the list, where the streaming thread reaches it: it
  // changes only under the lock. A new one is prepared outside, unseen.
  std::unique_lock<std::recursive_mutex> lock(lock_, std::defer_lock);
  TFFMPEGSoundItem* item = nullptr;
  if (reuse) {
    lock.lock();
    item = FindReusableItem(key);
    if (!item) lock.unlock();
  }
  std::unique_ptr<TFFMPEGSoundItem> created;
  if (!item) {
    created = std::make_unique<TFFMPEGSoundItem>();
    item = created.get();
  }
  item->streamed = reuse;
  item->paused = false;
  item->stopped = false;
  item->hidden = false;
  item->file = key;
  item->volume = volume;
  item->effectiveVolume = static_cast<float>(ItemVolume(volume, kind));
  item->kind = kind;
  item->balance = static_cast<float>(balance) / 100.0f;
  item->offset = offsetMs;

  if (created && (!item->Load(file.string(), loop) || !item->GetStream()->HasSource())) {
    // Nothing will sound: the caller hears -1, not an id of a silent item.
    LOG_ERR("Failed to open soundfile '%s'. Audio format is probably not supported or file is corrupt.",
            key.c_str());
    return -1;
  }
  if (created) item->soundId = TakeNextSoundId();

  // Gain, balance, loop, start offset and fade are in place before the
  // stream first sounds.
  SetItemProperties(item, volume, balance, kind, loop, offsetMs != 0);
  if (fadeIn) {
    item->fadeRole = kFadeRoleIn;
    item->Silence();  // plays on silently until the fade raises it
  } else {
    item->fadeRole = kFadeRoleNone;
    item->ApplyGainUnlessMuted(muted_);
  }
  const int soundId = item->soundId;
  if (created) {
    item->Play();
    lock.lock();
    items_.push_back(std::move(created));
  } else if (!fadeIn) {
    item->Play();
  }
  return soundId;
}

bool TSoundFFMPEG::SetItemProperties(TSoundItem* baseItem, int volume, int balance, int kind, bool loop,
                                     bool seek) {
  // Callers hold the lock whenever the item is in the list.
  if (!baseItem) return false;
  TFFMPEGSoundItem* item = AsStreamItem(baseItem);
  volume = std::clamp(volume, 0, 100);
  balance = std::clamp(balance, -100, 100);
  item->volume = volume;
  item->effectiveVolume = static_cast<float>(ItemVolume(volume, kind));
  item->balance = static_cast<float>(balance) / 100.0f;
  soundengine::Stream* stream = item->GetStream();
  if (!stream) return true;
  item->ApplyGainUnlessMuted(muted_);
  stream->SetSourcePosition(item->balance, 0.0f, kSourceDepth);
  stream->SetLoop(loop);
  if (seek) stream->Seek(item->offset);
  return true;
}

void TSoundFFMPEG::ApplyVolumes(int music, int sound, int speech, int movie, int global) {
  TLock lock(lock_);
  for (auto& entry : items_) {
    int level = -1;
    switch (entry->kind) {
      case kSoundMusic: level = music; break;
      case kSoundEffect:
      case kSoundCharacter: level = sound; break;
      case kSoundSpeech: level = speech; break;
      default: continue;  // movie and global sounds keep their volume
    }
    if (level == -1) continue;
    TFFMPEGSoundItem* item = AsStreamItem(entry.get());
    item->effectiveVolume = static_cast<float>(level * item->volume / 100);
    if (!muted_) item->ApplyGain();
  }
  if (global == -1) return;
  derivedGlobalVolume_ = global * globalVolumeAtCreation_ / 100;
  // Muting silences the items, so the listener may carry the new volume at
  // once: it is right again the moment the sound comes back.
  SetListenerGain(static_cast<float>(derivedGlobalVolume_) * 0.01f);
}

void TSoundFFMPEG::DeletePendingItems() {
  items_.remove_if([](const std::unique_ptr<TSoundItem>& item) {
    if (item->hidden) item->Stop();
    return item->hidden;
  });
}

void TSoundFFMPEG::CollectFinishedItems() {
  for (auto& entry : items_) {
    const soundengine::Stream* stream = AsStreamItem(entry.get())->GetStream();
    if (!stream || entry->streamed) continue;
    // A paused sound is not finished, even when its last buffers wait.
    if (stream->GetState() == soundengine::kStreamPaused || entry->paused) continue;
    if (stream->HasSource() && stream->IsSourcePlaying()) continue;
    if (stream->HasEnded()) entry->hidden = true;
  }
}

void TSoundFFMPEG::RemoveFinishedSounds() {
  TLock lock(lock_);
  DeletePendingItems();
  CollectFinishedItems();
}
