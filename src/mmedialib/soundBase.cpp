// The item-list half of the sound engine: lookups, the operations by id and
// by file, the fades and the listing. Every public operation holds the list
// lock for its whole run.
#include "mmedialib/soundBase.h"

#include <algorithm>
#include <cstdio>

namespace {

using TLock = std::lock_guard<std::recursive_mutex>;

// Compares byte by byte and lowers only ASCII A..Z, so every other byte must match exactly.
// Strings of different lengths never match.
bool EqualNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

// Neither stopped nor finished, and of the file (a SoundKey).
bool IsLiveItemOf(const TSoundItem& item, const std::string& key) {
  // Hidden items are passed over as well as stopped ones.
  return !item.hidden && !item.stopped && EqualNoCase(item.file, key);
}

}  // namespace

TSoundBase::~TSoundBase() {
  // The items are destroyed while the lock is held, so a thread that takes the same lock never
  // walks a half-emptied list.
  TLock lock(lock_);
  items_.clear();
}

std::string TSoundBase::GetFadeName(int fadeType) {
  switch (fadeType) {
    case kFadeNone: return "No Fade";
    case kFadeIn: return "Fade In";
    case kFadeOut: return "Fade Out";
    case kFadeInAndOut: return "Fade InAndOut";
    case kFadeToNew: return "Fade To New";
    case kFadeKeep: return "Keep";
    default: return {};
  }
}

int TSoundBase::GetItemCount() const {
  TLock lock(lock_);
  return static_cast<int>(items_.size());
}

int TSoundBase::ItemVolume(int volume, int kind) const {
  // The global kind passes its volume through unchanged; every other kind goes through
  // ScaleVolume.
  return kind == kSoundGlobal ? volume : ScaleVolume(volume, kind);
}

template <typename Answer, typename Ask>
Answer TSoundBase::AskItemById(int soundId, Answer none, Ask ask) {
  // The lock is held while ask runs, so the item cannot be removed before the answer is formed.
  TLock lock(lock_);
  TSoundItem* item = FindItemById(soundId);
  return item ? ask(*item) : none;
}

TSoundItem* TSoundBase::FindItemById(int soundId) {
  // The first matching item answers. Hidden and stopped items are skipped even when their id
  // matches.
  for (auto& item : items_)
    if (!item->hidden && !item->stopped && item->soundId == soundId) return item.get();
  return nullptr;
}

TSoundItem* TSoundBase::FindItemByFile(const TPath& file) {
  const std::string key = SoundKey(file);
  // The walk starts at the front, so among several live copies of one file the earliest in the
  // list answers.
  for (auto& item : items_)
    if (IsLiveItemOf(*item, key)) return item.get();
  return nullptr;
}

TSoundItem* TSoundBase::FindNewestItemByFile(const TPath& file) {
  const std::string key = SoundKey(file);
  // The walk starts at the back, where the newest items are. Copies marked to be lowered are
  // skipped, so the answer is the copy that plays on.
  for (auto it = items_.rbegin(); it != items_.rend(); ++it)
    if (IsLiveItemOf(**it, key) && (*it)->fadeRole != kFadeRoleOut) return it->get();
  return nullptr;
}

bool TSoundBase::IsSoundLiveByFile(const TPath& file) {
  TLock lock(lock_);
  return FindItemByFile(file) != nullptr;
}

void TSoundBase::RemoveItem(TSoundItem* item) {
  auto found = std::find_if(items_.begin(), items_.end(), [&](const auto& entry) { return entry.get() == item; });
  if (found == items_.end()) return;
  (*found)->Stop();
  items_.erase(found);
}

void TSoundBase::StartItem(TSoundItem& item) {
  // Silencing before Play means a muted engine never sounds an item, not even for a moment.
  if (muted_) item.Silence();
  item.Play();
}

void TSoundBase::MuteAll(bool mute) {
  TLock lock(lock_);
  muted_ = mute;
  for (auto& item : items_) {
    // Unmuting restores each item's own gain. Paused, stopped and fade states are left as they
    // are.
    if (mute)
      item->Silence();
    else
      item->ApplyGain();
  }
}

bool TSoundBase::GetSoundFlagByFile(const TPath& file) {
  TLock lock(lock_);
  TSoundItem* item = FindItemByFile(file);
  return item && item->GetFlag();
}

void TSoundBase::ResumeAll() {
  TLock lock(lock_);
  for (auto& item : items_) {
    // Only paused items are touched. A paused item that is also stopped loses its pause flag but
    // does not start again.
    if (!item->paused) continue;
    item->paused = false;
    if (!item->stopped) StartItem(*item);
  }
}

void TSoundBase::PauseAll() {
  TLock lock(lock_);
  for (auto& item : items_) {
    // Items that are already paused are skipped, so a second call pauses nothing twice.
    if (item->paused) continue;
    item->paused = true;
    item->Pause();
  }
}

void TSoundBase::StopAll() {
  TLock lock(lock_);
  // Every item is stopped before the list is cleared, streamed items included, so unlike StopSound
  // nothing is kept.
  for (auto& item : items_) item->Stop();
  items_.clear();
}

bool TSoundBase::StopSound(int soundId) {
  TLock lock(lock_);
  TSoundItem* item = FindItemById(soundId);
  if (!item) return false;
  // A streamed item stays in the list marked stopped, and every lookup skips it from then on. Any
  // other item is removed.
  if (item->streamed) {
    // Kept for the next start of its file.
    item->Stop();
    item->stopped = true;
  } else {
    RemoveItem(item);
  }
  return true;
}

void TSoundBase::StopSoundByFile(const TPath& file) {
  TLock lock(lock_);
  // The lock is recursive, so StopSound can take it again here; it finds the item once more by its
  // id.
  if (TSoundItem* item = FindItemByFile(file)) StopSound(item->soundId);
}

bool TSoundBase::ToggleSoundPause(int soundId) {
  TLock lock(lock_);
  TSoundItem* item = FindItemById(soundId);
  // A stopped item can be neither paused nor resumed, and it answers false just like an unknown
  // id.
  if (!item || item->stopped) return false;
  if (item->paused) {
    item->paused = false;
    // Resuming goes through StartItem, so an item resumed while the engine is muted stays silent.
    StartItem(*item);
  } else {
    item->paused = true;
    item->Pause();
  }
  return true;
}

int TSoundBase::GetSoundId(const TPath& file) {
  TLock lock(lock_);
  TSoundItem* item = FindItemByFile(file);
  // A live item that is not playing at this moment answers -1, the same as no item.
  return item && item->IsPlaying() ? item->soundId : -1;
}

std::string TSoundBase::GetSoundFile(int soundId) {
  return AskItemById(soundId, std::string(), [](TSoundItem& item) {
    // A paused item still gives its file. An item that has played to its end gives an empty
    // string.
    return item.IsPlaying() || item.paused ? item.file : std::string();
  });
}

bool TSoundBase::SetSoundProperties(int soundId, int volume, int balance, int kind, bool loop, bool seek) {
  TLock lock(lock_);
  // An unknown id passes null, for which SetItemProperties answers false.
  return SetItemProperties(FindItemById(soundId), volume, balance, kind, loop, seek);
}

bool TSoundBase::SetSoundPropertiesByFile(const TPath& file, int volume, int balance, int kind, bool loop,
                                          bool seek) {
  TLock lock(lock_);
  return SetItemProperties(FindItemByFile(file), volume, balance, kind, loop, seek);
}

void TSoundBase::SetSoundValueByFile(const TPath& file, int value) {
  TLock lock(lock_);
  if (TSoundItem* item = FindItemByFile(file)) item->SetValue(value);
}

bool TSoundBase::IsSoundPlaying(int soundId) {
  // A paused item counts as not playing, whatever its source reports.
  return AskItemById(soundId, false, [](TSoundItem& item) { return !item.paused && item.IsPlaying(); });
}

bool TSoundBase::IsSoundPlayingByFile(const TPath& file) {
  TLock lock(lock_);
  TSoundItem* item = FindItemByFile(file);
  return item && !item->paused && item->IsPlaying();
}

bool TSoundBase::IsSoundPaused(int soundId) {
  return AskItemById(soundId, false, [](TSoundItem& item) { return item.paused; });
}

int TSoundBase::GetVolumeOfSound(int soundId) {
  return AskItemById(soundId, -1, [](TSoundItem& item) { return item.GetEffectiveVolume(); });
}

int TSoundBase::GetRequestedVolumeOfSound(int soundId) {
  return AskItemById(soundId, -1, [](TSoundItem& item) { return item.GetRequestedVolume(); });
}

int TSoundBase::GetBalanceOfSound(int soundId) {
  return AskItemById(soundId, 0, [](TSoundItem& item) { return item.GetBalance(); });
}

int TSoundBase::GetOffsetOfSound(int soundId) {
  return AskItemById(soundId, -1, [](TSoundItem& item) { return item.GetOffset(); });
}

int TSoundBase::GetDurationOfSound(int soundId) {
  return AskItemById(soundId, -1, [](TSoundItem& item) { return item.GetDuration(); });
}

bool TSoundBase::IsSoundLooped(int soundId) {
  return AskItemById(soundId, false, [](TSoundItem& item) { return item.IsLooped(); });
}

void TSoundBase::KeepSound(const TPath& file) {
  TLock lock(lock_);
  // The sound just started is the newest copy of its file. An older copy
  // that a running fade lowers must go on to its end: kept, it would stay
  // at the gain the fade had reached and play on beside the new one. A copy
  // that a fade raises is spared already and must go on rising.
  TSoundItem* item = FindNewestItemByFile(file);
  if (item && item->fadeRole == kFadeRoleNone) item->fadeRole = kFadeRoleKept;
}

void TSoundBase::FadeOutSound(const TPath& file) {
  TLock lock(lock_);
  // The newest copy is the one playing on: an older one already fading out
  // would answer first and leave it playing for good.
  TSoundItem* item = FindNewestItemByFile(file);
  // Only an item without a role is marked. A copy that is being raised or is kept stays as it is.
  if (item && item->fadeRole == kFadeRoleNone) item->fadeRole = kFadeRoleOut;
}

void TSoundBase::RemoveFadedOutItems() {
  for (auto it = items_.begin(); it != items_.end();) {
    if ((*it)->fadeRole == kFadeRoleOut) {
      (*it)->Stop();
      // erase answers the next position, so the walk goes on past the removed item.
      it = items_.erase(it);
    } else {
      ++it;
    }
  }
}

void TSoundBase::StartFadingInItems() {
  for (auto& item : items_)
    if (item->fadeRole == kFadeRoleIn) StartItem(*item);
}

void TSoundBase::FinishFade() {
  for (auto& item : items_) {
    // Raised items get their full gain unless muted. Items marked to be lowered are not touched
    // here, because every caller removes them first.
    if (item->fadeRole == kFadeRoleIn) {
      if (!muted_) item->ApplyGain();
      item->fadeRole = kFadeRoleNone;
    } else if (item->fadeRole == kFadeRoleKept) {
      item->fadeRole = kFadeRoleNone;
    }
  }
  // With no fade type left, UpdateFade and EndFade return at once.
  fadeType_ = kFadeNone;
}

void TSoundBase::StartFade(int fadeType, int durationMs, bool markAll) {
  TLock lock(lock_);
  fadeType_ = fadeType;
  // A fade in and out spends half the time on each side: 3000 ms gives 1500 ms of lowering and
  // then 1500 ms of raising.
  fadeDurationMs_ = static_cast<float>(fadeType == kFadeInAndOut ? durationMs >> 1 : durationMs);
  // With markAll, every item that has no role yet is lowered. Raised and kept items keep their
  // roles.
  if (markAll)
    for (auto& item : items_)
      if (item->fadeRole == kFadeRoleNone) item->fadeRole = kFadeRoleOut;
  // These types have no lowering part, so items marked to be lowered are removed at once.
  if (fadeType == kFadeNone || fadeType == kFadeIn) RemoveFadedOutItems();
  // Types that raise from the start begin their new items now. Fade out and fade in and out start
  // them only once the lowering has ended, in UpdateFade or EndFade.
  if (fadeType == kFadeNone || fadeType == kFadeIn || fadeType == kFadeToNew) {
    StartFadingInItems();
    if (fadeType == kFadeNone) FinishFade();
  }
  // The timer restarts even for kFadeNone, whose fade is already over.
  fadeTimer_.Restart();
}

void TSoundBase::UpdateFade(bool forceEnd) {
  TLock lock(lock_);
  if (fadeType_ == kFadeNone) return;
  const int elapsed = fadeTimer_.Elapsed();
  // A duration of 0 or less ends the fade at the first update, so the progress division below
  // never divides by it.
  if (static_cast<float>(elapsed) >= fadeDurationMs_ || forceEnd) {
    RemoveFadedOutItems();
    switch (fadeType_) {
      case kFadeInAndOut:
        // The second half raises the new sounds over the same time.
        StartFadingInItems();
        // The second half runs as a plain fade in, with the same half duration and a fresh timer.
        fadeType_ = kFadeIn;
        fadeTimer_.Restart();
        break;
      case kFadeOut:
        // After a plain fade out, the new items start here and get their full gain at once through
        // FinishFade.
        StartFadingInItems();
        FinishFade();
        break;
      default: FinishFade(); break;
    }
    return;
  }
  // While muted, no gain is changed, so the items stay silent; the fade still ends on time through
  // the branch above.
  if (muted_) return;
  // For example, 750 ms into a 1500 ms fade gives 0.5. kFadeToNew lowers and raises at once, while
  // kFadeInAndOut only lowers in its first half.
  const float progress = static_cast<float>(elapsed) / fadeDurationMs_;
  const bool lowering = fadeType_ == kFadeOut || fadeType_ == kFadeInAndOut || fadeType_ == kFadeToNew;
  const bool raising = fadeType_ == kFadeIn || fadeType_ == kFadeToNew;
  for (auto& item : items_) {
    if (lowering && item->fadeRole == kFadeRoleOut) item->ApplyFadeGain(1.0f - progress);
    if (raising && item->fadeRole == kFadeRoleIn) item->ApplyFadeGain(progress);
  }
}

void TSoundBase::EndFade() {
  TLock lock(lock_);
  if (fadeType_ == kFadeNone) return;
  // EndFade jumps to the end as if the fade had run its whole time: lowered items go first, then
  // the raised ones start and get their full gain.
  RemoveFadedOutItems();
  if (fadeType_ == kFadeOut || fadeType_ == kFadeInAndOut || fadeType_ == kFadeToNew) StartFadingInItems();
  FinishFade();
}

void TSoundBase::DumpSounds(std::vector<std::string>& lines) {
  TLock lock(lock_);
  // An empty list gives this single line and nothing else.
  if (items_.empty()) {
    lines.emplace_back("No Loaded Sounds");
    return;
  }
  // The fade line appears only while a fade runs.
  if (fadeType_ != kFadeNone) {
    lines.push_back("Current Sound Fade: " + GetFadeName(fadeType_));
    lines.emplace_back();
  }
  lines.emplace_back("Loaded Sounds:");
  // snprintf cuts a longer line to 255 characters.
  char text[256];
  for (auto& item : items_) {
    // Hidden items are not listed. A list that holds only hidden items still prints its header.
    if (item->hidden) continue;
    lines.push_back("Sound File: " + item->file);
    std::snprintf(text, sizeof text, "Volume: %d, Balance: %d, Paused: %s, Stopped: %s", item->GetEffectiveVolume(),
                  item->GetBalance(), TrueFalse(item->paused), TrueFalse(item->stopped));
    lines.emplace_back(text);
    // A kept item's role is no fade type: its name is empty.
    lines.push_back(std::string("Streamed: ") + TrueFalse(item->streamed) +
                    ", Sound Fade: " + GetFadeName(item->fadeRole));
    lines.emplace_back();
  }
}
