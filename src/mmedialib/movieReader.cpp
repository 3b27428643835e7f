// Demultiplexing of the movie pipeline.
#include "mmedialib/movieReader.h"

#include <chrono>
#include <thread>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

#include "baselib/log.h"
#include "mmedialib/movieCodec.h"
#include "mmedialib/moviePacketQueue.h"

namespace {
// Once the three queues together hold more than 15 MiB, reading pauses even if some queue has few
// packets, which bounds memory for movies with very large packets.
constexpr int64_t kMaxQueuedBytes = 15 * 1024 * 1024;
constexpr int kEnoughPackets = 5;
constexpr auto kWaitForRoom = std::chrono::milliseconds(10);

// A null queue belongs to a track that does not play, so it counts as full and never keeps the
// reader going; a queue in use needs more than 5 packets, that is 6 or more.
bool QueueHasEnough(const TMoviePacketQueue* queue) { return !queue || queue->Count() > kEnoughPackets; }
int64_t QueueSize(const TMoviePacketQueue* queue) { return queue ? queue->Size() : 0; }
}  // namespace

TMovieReader::TMovieReader(AVFormatContext& format, const TQueues& queues, const std::atomic<bool>& abort,
                           std::string movieName)
    : format_(format), queues_(queues), abort_(abort), movieName_(std::move(movieName)) {}

bool TMovieReader::HasEnoughQueued() const {
  if (QueueSize(queues_.video) + QueueSize(queues_.audio) + QueueSize(queues_.subtitles) > kMaxQueuedBytes)
    return true;
  return QueueHasEnough(queues_.video) && QueueHasEnough(queues_.audio) && QueueHasEnough(queues_.subtitles);
}

void TMovieReader::EndAllQueues() {
  for (TMoviePacketQueue* queue : {queues_.video, queues_.audio, queues_.subtitles})
    if (queue) queue->PutEnd();
  reachedEnd_ = true;
}

void TMovieReader::Run() {
  TPacketPtr packet = MakePacket();
  if (!packet) {
    EndAllQueues();
    return;
  }
  while (!abort_) {
    // Polls every 10 ms instead of waiting on a signal; abort_ is checked on each turn, so an
    // abort takes effect within one sleep.
    if (HasEnoughQueued()) {
      std::this_thread::sleep_for(kWaitForRoom);
      continue;
    }
    // The one packet made above is reused for every read.
    const int read = av_read_frame(&format_, packet.get());
    if (read < 0) {
      // An abort during a read returns without end marks, and reachedEnd_ stays false.
      if (abort_) return;
      // Our I/O reports a failing disk as an error, the movie's end as EOF.
      const int error = format_.pb && format_.pb->error < 0 ? format_.pb->error : read;
      if (error != AVERROR_EOF) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(error, text, sizeof text);
        LOG_WARN("Reading movie '%s' failed (%s); it ends here", movieName_.c_str(), text);
      }
      EndAllQueues();
      return;
    }
    TMoviePacketQueue* target = nullptr;
    // A packet from a stream that matches none of the three indexes (including when every index is
    // -1) is unreferenced and dropped.
    if (packet->stream_index == queues_.videoStream) target = queues_.video;
    else if (packet->stream_index == queues_.audioStream) target = queues_.audio;
    else if (packet->stream_index == queues_.subtitleStream) target = queues_.subtitles;
    if (target) target->Put(packet.get());
    else av_packet_unref(packet.get());
  }
}
