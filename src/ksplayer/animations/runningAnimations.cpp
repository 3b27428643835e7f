// The running-animation list.
#include "ksplayer/animations/runningAnimations.h"

#include <algorithm>

#include "ksplayer/animations/animationGame.h"

TRunningAnimations& TRunningAnimations::Get() {
  // A function-local static: built on the first call, and the only list in the process.
  static TRunningAnimations list;
  return list;
}

void TRunningAnimations::Append(std::unique_ptr<TGAnimation> animation) {
  // A null entry is dropped. Appending at the end keeps list order equal to start order.
  if (animation) entries_.push_back(std::move(animation));
}

std::unique_ptr<TGAnimation> TRunningAnimations::Unlink(const TGAnimation* animation) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& entry) { return entry.get() == animation; });
  // An address that is not listed returns null and is not counted.
  if (it == entries_.end()) return nullptr;
  std::unique_ptr<TGAnimation> taken = std::move(*it);
  entries_.erase(it);
  // Counting the unlink sends every older snapshot ref to the slower address-and-serial check in
  // IsListed.
  ++unlinks_;
  return taken;
}

std::vector<std::unique_ptr<TGAnimation>> TRunningAnimations::UnlinkAll() {
  std::vector<std::unique_ptr<TGAnimation>> taken;
  // entries_ is empty before the caller destroys the taken entries. Each call counts once, and an
  // empty list is not counted.
  taken.swap(entries_);
  if (!taken.empty()) ++unlinks_;
  return taken;
}

bool TRunningAnimations::Contains(const TGAnimation* animation) const {
  return animation && std::any_of(entries_.begin(), entries_.end(),
                                  [&](const auto& entry) { return entry.get() == animation; });
}

bool TRunningAnimations::IsListed(const TAnimationRef& ref) const {
  if (!ref.animation) return false;
  // For a ref taken of a listed entry, an unchanged count proves it is still listed, because
  // appends never unlink.
  if (ref.unlinksSeen == unlinks_) return true;
  // The address alone could be a new entry's: the serial tells them apart.
  return std::any_of(entries_.begin(), entries_.end(), [&](const auto& entry) {
    // Both the address and the serial must match, so a new entry at a freed address is not
    // mistaken for the old one.
    return entry.get() == ref.animation && entry->GetSerial() == ref.serial;
  });
}

TGAnimation* TRunningAnimations::Find(const TObjectHandle& animation) const {
  if (animation.IsNull()) return nullptr;
  const TObjectId& id = animation.GetObjectId();
  for (const auto& entry : entries_) {
    const TObjectHandle& data = entry->GetAnimationObjectRef();
    // Entries with an empty data object are skipped. Ids are compared with ObjectIdEquals, and the
    // first match in list order is returned.
    if (!data.IsEmpty() && ObjectIdEquals(data.GetObjectId(), id)) return entry.get();
  }
  return nullptr;
}

TAnimationRef TRunningAnimations::RefOf(TGAnimation* animation) const {
  // A null pointer gives serial 0. The ref records the current unlink count.
  return {animation, animation ? animation->GetSerial() : 0, unlinks_};
}

std::vector<TAnimationRef> TRunningAnimations::Snapshot() const {
  std::vector<TAnimationRef> refs;
  refs.reserve(entries_.size());
  for (const auto& entry : entries_) refs.push_back({entry.get(), entry->GetSerial(), unlinks_});
  return refs;
}

std::vector<TGAnimation*> TRunningAnimations::Entries() const {
  std::vector<TGAnimation*> out;
  out.reserve(entries_.size());
  for (const auto& entry : entries_) out.push_back(entry.get());
  return out;
}
