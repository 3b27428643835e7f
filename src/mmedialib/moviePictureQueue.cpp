// The picture queue of the movie pipeline.
#include "mmedialib/moviePictureQueue.h"

// The slot is only handed out here; used_ rises in Push, so two calls without a Push return the
// same slot.
TMoviePicture* TMoviePictureQueue::WaitForFreeSlot() {
  std::unique_lock lock(mutex_);
  freed_.wait(lock, [&] { return aborted_ || used_ < kSlots; });
  return aborted_ ? nullptr : &slots_[writeIndex_];
}

void TMoviePictureQueue::Push() {
  std::lock_guard lock(mutex_);
  writeIndex_ = (writeIndex_ + 1) % kSlots;
  ++used_;
  pushed_.notify_one();
}

// The kept picture holds a slot but is not counted: used_ 3 with one picture kept gives 2.
int TMoviePictureQueue::Queued() const {
  std::lock_guard lock(mutex_);
  return used_ - (keepingShown_ ? 1 : 0);
}

bool TMoviePictureQueue::WaitForQueued(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return pushed_.wait_for(lock, timeout, [&] { return aborted_ || used_ - (keepingShown_ ? 1 : 0) > 0; }) && !aborted_;
}

// Queued pictures start one past the kept one: readIndex_ 3 with a picture kept and ahead 1 gives
// slot (3+1+1)%4 = 1.
TMoviePicture* TMoviePictureQueue::Peek(int ahead) {
  std::lock_guard lock(mutex_);
  const int queued = used_ - (keepingShown_ ? 1 : 0);
  if (ahead < 0 || ahead >= queued) return nullptr;
  return &slots_[(readIndex_ + (keepingShown_ ? 1 : 0) + ahead) % kSlots];
}

TMoviePicture* TMoviePictureQueue::LastShown() {
  std::lock_guard lock(mutex_);
  return keepingShown_ ? &slots_[readIndex_] : nullptr;
}

// The first call only marks the next picture as kept; later calls free the slot kept before. With
// nothing queued nothing changes, so the last picture stays kept.
void TMoviePictureQueue::Advance() {
  std::lock_guard lock(mutex_);
  if (used_ - (keepingShown_ ? 1 : 0) <= 0) return;
  if (keepingShown_) {
    readIndex_ = (readIndex_ + 1) % kSlots;
    --used_;
    freed_.notify_one();
  }
  keepingShown_ = true;
}

void TMoviePictureQueue::Abort() {
  std::lock_guard lock(mutex_);
  aborted_ = true;
  freed_.notify_all();
  pushed_.notify_all();
}

bool TMoviePictureQueue::IsAborted() const {
  std::lock_guard lock(mutex_);
  return aborted_;
}
