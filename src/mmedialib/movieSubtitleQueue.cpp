// The subtitle queue of the movie pipeline.
#include "mmedialib/movieSubtitleQueue.h"

bool TMovieSubtitleQueue::Push(TMovieSubtitle subtitle) {
  std::unique_lock lock(mutex_);
  // Waits while all four slots are taken; TextAt notifies when it pops.
  freed_.wait(lock, [&] { return aborted_ || subtitles_.size() < kSlots; });
  if (aborted_) return false;
  subtitles_.push_back(std::move(subtitle));
  return true;
}

void TMovieSubtitleQueue::Abort() {
  std::lock_guard lock(mutex_);
  aborted_ = true;
  freed_.notify_all();
}

std::string TMovieSubtitleQueue::TextAt(double now) {
  std::lock_guard lock(mutex_);
  bool freed = false;
  // The front is dropped once it has ended or its successor has begun: with 1 to infinity and then
  // 3 to 5 queued, time 3.2 drops the first.
  while (!subtitles_.empty() &&
         (now >= subtitles_.front().end || (subtitles_.size() > 1 && now >= subtitles_[1].start))) {
    subtitles_.pop_front();
    freed = true;
  }
  if (freed) freed_.notify_all();
  // A front that has not begun yet shows nothing.
  if (subtitles_.empty() || now < subtitles_.front().start) return {};
  return subtitles_.front().text;
}
