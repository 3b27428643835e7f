// The movie's read thread: demultiplexes the movie into the packet queues of
// the tracks that play, reading ahead only so far (15 MiB in all, or more
// than 5 packets in every queue in use). At the end of the movie, and after a
// read error, each queue gets its end mark, so the decoders drain and the
// movie ends with what was read instead of waiting forever.
#pragma once

#include <atomic>
#include <string>

struct AVFormatContext;
class TMoviePacketQueue;

class TMovieReader {
 public:
  // A queue per track, null for a track that does not play.
  struct TQueues {
    int videoStream = -1;
    int audioStream = -1;
    int subtitleStream = -1;
    TMoviePacketQueue* video = nullptr;
    TMoviePacketQueue* audio = nullptr;
    TMoviePacketQueue* subtitles = nullptr;
  };

  TMovieReader(AVFormatContext& format, const TQueues& queues, const std::atomic<bool>& abort, std::string movieName);

  // The thread's body: returns at the end of the movie or on abort.
  void Run();
  bool ReachedEnd() const { return reachedEnd_; }

 private:
  bool HasEnoughQueued() const;
  void EndAllQueues();

  AVFormatContext& format_;
  TQueues queues_;
  const std::atomic<bool>& abort_;
  std::string movieName_;
  std::atomic<bool> reachedEnd_{false};
};
