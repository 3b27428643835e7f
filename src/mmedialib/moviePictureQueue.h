// Decoded movie pictures waiting for display, in RGB as the renderer takes
// them. The video thread fills free slots; the main thread shows queued
// pictures in order and keeps the one shown last, so that it can draw it
// again (while paused, or after the window was uncovered). Four slots: at
// most three pictures wait besides the one on screen, so decoding stays just
// ahead of the display.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

struct TMoviePicture {
  // Rows of width x 3 bytes, top row first, without padding.
  std::vector<uint8_t> rgb;
  int width = 0;
  int height = 0;
  double pts = 0;       // seconds
  double duration = 0;  // seconds, from the stream's frame rate
};

class TMoviePictureQueue {
 public:
  static constexpr int kSlots = 4;

  // Producer: a free slot to fill, waiting for one; null once aborted.
  TMoviePicture* WaitForFreeSlot();
  // Producer: the slot handed out last is queued.
  void Push();

  // Consumer: pictures queued and not yet shown.
  int Queued() const;
  // Waits up to the timeout for a queued picture; false when none came.
  bool WaitForQueued(std::chrono::milliseconds timeout);
  // Consumer: the queued picture `ahead` places after the next one (0 the
  // next); null when there is none.
  TMoviePicture* Peek(int ahead = 0);
  // Consumer: the picture shown last, or null.
  TMoviePicture* LastShown();
  // Consumer: the next picture counts as shown; the one shown before is
  // freed.
  void Advance();

  void Abort();
  bool IsAborted() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable freed_;
  std::condition_variable pushed_;
  std::array<TMoviePicture, kSlots> slots_;
  int readIndex_ = 0;   // the last shown picture while one is kept, else the next
  int writeIndex_ = 0;
  int used_ = 0;        // slots taken, the kept picture included
  bool keepingShown_ = false;
  bool aborted_ = false;
};
