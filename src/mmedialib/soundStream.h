// soundengine::Stream plays one sound: it decodes the sound's encoded file,
// which lies whole in memory, block by block into two OpenAL buffers that
// take turns on one source. Looping is the stream's own doing (it rewinds
// the decoder at the end of the data); the source itself never loops.
//
// A stream is shared by the main thread and the sound engine's streaming
// thread, always under the engine's item-list lock; it has no lock of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace soundengine {

class TSoundDecoder;

enum TStreamState : int { kStreamStopped = 0, kStreamPaused = 1, kStreamPlaying = 2 };

class Stream {
 public:
  // Bytes per buffer: small enough to keep the latency low, large enough
  // that a refill every few milliseconds never runs dry.
  static constexpr int kBufferBytes = 16384;

  // Opens the decoder and makes the source and its buffers, silent and not
  // yet playing: the caller sets gain and balance, then calls Start. The
  // bytes are borrowed and must outlive the stream. A stream whose data does
  // not open has no source, is stopped and has ended.
  Stream(const uint8_t* data, size_t size, bool loop, const std::string& name);
  ~Stream();
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // Decodes up to one block into the buffer; false at the end of the data
  // (with loop: only when the data yields nothing right after a rewind).
  bool stream(unsigned int buffer);
  // Makes a stream in the playing state sound: fills and queues the buffers
  // when none are queued, and starts the source (one that ran dry first
  // gives up the buffers it played, refilled behind the rest).
  bool Play();
  // Playing state from here on; a stream that had ended starts over.
  void Start();
  // Refills the buffers the source has finished with; false once the
  // stream has stopped for good (the end of the data was heard).
  bool Update();
  // Continues from the position (as close as the format allows).
  bool Seek(int ms);
  void Pause();
  // Stops the source and drops what it had queued.
  void Stop();
  void UnqueueAll();

  // Where decoding stands, in ms (up to two buffers ahead of what is heard).
  int GetPosition() const;
  // The sound's length in ms; -1 when unknown.
  int GetLength() const;

  // 0..1 (more amplifies).
  void SetGain(float gain);
  void SetSourcePosition(float x, float y, float z);
  void SetLoop(bool loop) { loop_ = loop; }
  bool IsLooping() const { return loop_; }

  TStreamState GetState() const { return state_; }
  bool HasSource() const { return source_ != 0; }
  bool HasEnded() const { return ended_; }
  bool IsSourcePlaying() const;
  int GetChannels() const;
  int GetSampleRate() const;

 private:
  // Unqueues that many buffers from the front of the queue, refills them
  // and queues them again behind.
  void Refill(int count);
  bool IsSourceStopped() const;

  std::unique_ptr<TSoundDecoder> decoder_;
  std::string name_;
  bool loop_;
  bool ended_ = true;
  TStreamState state_ = kStreamStopped;
  unsigned int buffers_[2] = {0, 0};
  unsigned int source_ = 0;
  int alFormat_ = 0;
  // Buffers at the back of the queue that were queued while the source
  // stood stopped: not heard yet. Every other buffer of a stopped source was.
  int unheard_ = 0;
  std::vector<uint8_t> block_;
};

}  // namespace soundengine
