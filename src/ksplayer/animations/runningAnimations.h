// The process-wide list of running animations behind TGAnimation's list
// operations: it owns the entries in start order and lets a walk over a
// snapshot tell whether an entry is still listed after a callback, even when
// a new entry took the address of a deleted one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "datastruct/objecthandle.h"

class TGAnimation;

// One entry as a snapshot (or a caller about to make a callback) saw it.
struct TAnimationRef {
  TGAnimation* animation = nullptr;
  uint64_t serial = 0;
  uint64_t unlinksSeen = 0;
};

class TRunningAnimations {
 public:
  static TRunningAnimations& Get();

  void Append(std::unique_ptr<TGAnimation> animation);
  // Takes the entry out of the list; null when it is not listed.
  std::unique_ptr<TGAnimation> Unlink(const TGAnimation* animation);
  // Takes every entry out, in list order.
  std::vector<std::unique_ptr<TGAnimation>> UnlinkAll();

  bool Contains(const TGAnimation* animation) const;
  // Whether the entry a snapshot saw is still listed.
  bool IsListed(const TAnimationRef& ref) const;
  // The entry of an Animations object (by object id), or null.
  TGAnimation* Find(const TObjectHandle& animation) const;

  // The entry as it is now, for a check after a callback.
  TAnimationRef RefOf(TGAnimation* animation) const;
  std::vector<TAnimationRef> Snapshot() const;
  std::vector<TGAnimation*> Entries() const;
  size_t Size() const { return entries_.size(); }
  // The entry at `index` < Size(), for a walk that takes no memory.
  TGAnimation* At(size_t index) const { return entries_[index].get(); }

 private:
  std::vector<std::unique_ptr<TGAnimation>> entries_;
  // Counts unlinks: while it stands still every snapshot entry is listed,
  // and checking that costs nothing.
  uint64_t unlinks_ = 0;
};
