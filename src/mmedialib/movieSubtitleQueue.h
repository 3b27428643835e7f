// Decoded text subtitles waiting for their time, between the subtitle thread
// and the display. Four slots: the subtitle thread waits while they are full,
// as subtitles are shown and dropped in order with the pictures.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

struct TMovieSubtitle {
  double start = 0;  // seconds of movie time
  double end = 0;    // seconds; infinite when the track gave no duration
  std::string text;  // UTF-8, lines split by '\n'; empty clears the screen
};

class TMovieSubtitleQueue {
 public:
  static constexpr size_t kSlots = 4;

  // Waits for room; false once aborted.
  bool Push(TMovieSubtitle subtitle);
  void Abort();

  // Display side: drops the subtitles that are over at movie time `now`
  // (past their end, or replaced by a later one that has begun) and answers
  // the text to show then, empty for none.
  std::string TextAt(double now);

 private:
  std::mutex mutex_;
  std::condition_variable freed_;
  std::deque<TMovieSubtitle> subtitles_;
  bool aborted_ = false;
};
