// One queue of demultiplexed packets between the movie's read thread and a
// decoder. The reader puts packets and, at the end of the stream, an end
// mark; the decoder takes them, waiting when it must. Aborting wakes every
// waiter, and from then on the queue refuses and answers nothing.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

struct AVPacket;

class TMoviePacketQueue {
 public:
  enum class TTake { kPacket, kEnd, kEmpty, kAborted };

  TMoviePacketQueue() = default;
  ~TMoviePacketQueue();
  TMoviePacketQueue(const TMoviePacketQueue&) = delete;
  TMoviePacketQueue& operator=(const TMoviePacketQueue&) = delete;

  // Takes the packet's contents over (the packet is left blank); false when
  // aborted or out of memory, the contents then being freed.
  bool Put(AVPacket* packet);
  // After the last packet: the decoder drains and finishes.
  void PutEnd();
  // The next packet into `packet` (replacing its contents), the end mark,
  // or, without waiting, kEmpty.
  TTake Take(AVPacket* packet, bool wait);
  void Abort();

  int Count() const;
  // Bytes of the queued packets, with a little for each node's keeping.
  int64_t Size() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<AVPacket*> packets_;  // null: the end mark
  int64_t size_ = 0;
  bool aborted_ = false;
};
