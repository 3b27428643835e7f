// The movie's audio thread: plays the decoded audio track through one
// OpenAL source fed with a few small buffers, and keeps the audio clock from
// what the source is playing at the moment, so pictures follow the sound
// that is heard, not the sound that was decoded. Every pass (5 ms) it sets
// the source's gain: 0 while the game is muted (the sound engine's answer to
// signal 4097) or the window lost the focus, else the movie gain. Pausing
// pauses the source, so the clock stands still with it.
#pragma once

#include <atomic>
#include <deque>

class TMovieAudioDecoder;
class TMovieClock;
class TSignalSlot;

struct TMovieAudioControls {
  float gain = 1.0f;
  TSignalSlot* sound = nullptr;  // asked whether the game is muted; may be null
  const std::atomic<bool>* focusMuted = nullptr;
  const std::atomic<bool>* paused = nullptr;
  const std::atomic<bool>* abort = nullptr;
};

class TMovieAudioOutput {
 public:
  // alGetSourcedvSOFT: a source's offset and the output latency together.
  using TLatencyQuery = void (*)(unsigned int source, int parameter, double* values);
  static constexpr int kBufferCount = 4;
  static constexpr int kBufferBytes = 4096;

  TMovieAudioOutput(TMovieAudioDecoder& decoder, TMovieClock& clock, const TMovieAudioControls& controls);

  // The thread's body: returns once the track was played out, on abort, or
  // at once when there is no sound output.
  void Run();
  bool Finished() const { return finished_; }
  // Whether the track plays (false without sound output), for the clock
  // choice.
  bool IsAudible() const { return audible_; }

 private:
  struct TQueued {
    unsigned int buffer;
    int bytes;
    double firstPts;
  };
  bool Muted() const;
  // Unqueues what OpenAL has played and refills free buffers.
  void Feed(unsigned int source, std::deque<unsigned int>& free);
  // Unqueues from a source that ran dry what it played before it stopped.
  void DropHeard(unsigned int source, std::deque<unsigned int>& free);
  void UpdateClock(unsigned int source);

  TMovieAudioDecoder& decoder_;
  TMovieClock& clock_;
  TMovieAudioControls controls_;
  std::deque<TQueued> queued_;
  // Buffers at the back of the queue that were queued while the source
  // stood stopped: not heard yet.
  int unheard_ = 0;
  TLatencyQuery latencyQuery_ = nullptr;
  std::atomic<bool> finished_{false};
  std::atomic<bool> audible_{true};
};
