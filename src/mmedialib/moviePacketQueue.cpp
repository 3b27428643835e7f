// Packet queues of the movie pipeline.
#include "mmedialib/moviePacketQueue.h"

extern "C" {
#include <libavcodec/packet.h>
}

namespace {
// What each queued packet costs beyond its data, for the read-ahead bound.
constexpr int64_t kNodeCost = 88;
}  // namespace

TMoviePacketQueue::~TMoviePacketQueue() {
  for (AVPacket* packet : packets_) av_packet_free(&packet);
}

// The node is allocated and filled before the lock is taken, so allocation stays outside the
// critical section. After an abort the node already holds the data and is freed. A 1000-byte
// packet adds 1088 to Size.
bool TMoviePacketQueue::Put(AVPacket* packet) {
  AVPacket* node = av_packet_alloc();
  if (!node) {
    av_packet_unref(packet);
    return false;
  }
  av_packet_move_ref(node, packet);
  std::lock_guard lock(mutex_);
  if (aborted_) {
    av_packet_free(&node);
    return false;
  }
  size_ += node->size + kNodeCost;
  packets_.push_back(node);
  changed_.notify_one();
  return true;
}

// The end mark is a null entry. It adds nothing to Size, and after an abort it is dropped without
// a word.
void TMoviePacketQueue::PutEnd() {
  std::lock_guard lock(mutex_);
  if (aborted_) return;
  packets_.push_back(nullptr);
  changed_.notify_one();
}

// An abort answers kAborted even while packets remain. Taking the end mark leaves `packet`
// untouched. Each packet subtracts exactly what Put added, so a drained queue is back at 0.
TMoviePacketQueue::TTake TMoviePacketQueue::Take(AVPacket* packet, bool wait) {
  std::unique_lock lock(mutex_);
  if (wait) changed_.wait(lock, [&] { return aborted_ || !packets_.empty(); });
  if (aborted_) return TTake::kAborted;
  if (packets_.empty()) return TTake::kEmpty;
  AVPacket* node = packets_.front();
  packets_.pop_front();
  if (!node) return TTake::kEnd;
  size_ -= node->size + kNodeCost;
  av_packet_unref(packet);
  av_packet_move_ref(packet, node);
  av_packet_free(&node);
  return TTake::kPacket;
}

void TMoviePacketQueue::Abort() {
  std::lock_guard lock(mutex_);
  aborted_ = true;
  changed_.notify_all();
}

int TMoviePacketQueue::Count() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(packets_.size());
}

int64_t TMoviePacketQueue::Size() const {
  std::lock_guard lock(mutex_);
  return size_;
}
