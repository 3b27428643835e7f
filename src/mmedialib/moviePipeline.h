// One playing movie: the demuxer over the movie's bytes, the chosen tracks
// with their decoders, the packet, picture and subtitle queues, the clocks,
// and the threads that run them (read, video, subtitle, audio and refresh).
// It exists only while the movie plays; closing it aborts every queue and
// joins every thread before anything is freed. The main thread reads the
// pictures and subtitles from it (TMoviePresenter) and steers pause and
// muting.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <string>
#include <thread>

#include "mmedialib/movieClock.h"
#include "mmedialib/moviePacketQueue.h"
#include "mmedialib/moviePictureQueue.h"
#include "mmedialib/movieSubtitleQueue.h"

class TMovieAudioDecoder;
class TMovieAudioOutput;
class TMovieInput;
class TMovieReader;
class TMovieSource;
class TMovieSubtitleDecoder;
class TMovieVideoDecoder;
class TSignalSlot;

struct TMoviePipelineOptions {
  std::string audioLanguage;     // ISO 639 code; empty: FFmpeg's best track
  std::string subtitleLanguage;  // empty: no subtitles
  float gain = 1.0f;             // the movie's sound level, 0..1
  TSignalSlot* sound = nullptr;  // asked whether the game is muted
  // Pictures follow the audio clock (or their own timing); off, each picture
  // is shown as soon as it is decoded (benchmarks).
  bool syncToClock = true;
};

class TMoviePipeline {
 public:
  // Opens the movie and starts its threads; null (logged) when it has
  // neither a video nor an audio track that can be decoded. `movie` numbers
  // the movie so that its events are told from those of earlier ones.
  static std::unique_ptr<TMoviePipeline> Open(std::unique_ptr<TMovieSource> source, const std::string& name,
                                               const TMoviePipelineOptions& options, int movie);
  ~TMoviePipeline();
  TMoviePipeline(const TMoviePipeline&) = delete;
  TMoviePipeline& operator=(const TMoviePipeline&) = delete;

  // Stops every thread; the pipeline stays only to be destroyed.
  void Close();

  int MovieNumber() const { return movie_; }
  const std::string& Name() const;
  bool HasVideo() const { return videoDecoder_ != nullptr; }
  bool HasSubtitles() const { return subtitleDecoder_ != nullptr; }
  bool SyncsToClock() const { return options_.syncToClock; }
  // The movie was played out, or cannot go on.
  bool IsFinished() const;

  TMoviePictureQueue& Pictures() { return pictures_; }
  TMovieSubtitleQueue& Subtitles() { return subtitles_; }

  // Clocks: pictures follow the audio clock while the movie's sound plays,
  // else their own timing (no master clock: NaN).
  TMovieClock& VideoClock() { return videoClock_; }
  double MasterClock() const;
  bool IsAudioMaster() const;

  // The movie's sound starts with its first picture, so the two begin
  // together; without pictures it starts at once.
  void StartAudio();

  void TogglePause();
  bool IsPaused() const { return paused_; }
  void SetFocusMuted(bool muted) { focusMuted_ = muted; }

  // The main thread took the last refresh; the next may be sent.
  void RefreshTaken();

  // Pictures dropped because they came too late (decoder and display).
  int DroppedPictures() const;
  void CountDisplayDrop() { ++displayDrops_; }

 private:
  explicit TMoviePipeline(const TMoviePipelineOptions& options, int movie);
  bool OpenTracks(const std::string& name);
  void Start();
  void RunRefresh();
  bool IsPictureLate(double pts) const;

  TMoviePipelineOptions options_;
  int movie_;
  std::atomic<bool> abort_{false};
  std::atomic<bool> paused_{false};
  std::atomic<bool> focusMuted_{false};
  std::atomic<bool> refreshPending_{false};
  std::mutex refreshMutex_;
  std::condition_variable refreshTaken_;
  std::atomic<bool> audioStarted_{false};
  std::atomic<int> displayDrops_{0};
  bool closed_ = false;

  std::unique_ptr<TMovieInput> input_;
  TMoviePacketQueue videoPackets_;
  TMoviePacketQueue audioPackets_;
  TMoviePacketQueue subtitlePackets_;
  TMoviePictureQueue pictures_;
  TMovieSubtitleQueue subtitles_;
  TMovieClock audioClock_;
  TMovieClock videoClock_;

  std::unique_ptr<TMovieReader> reader_;
  std::unique_ptr<TMovieVideoDecoder> videoDecoder_;
  std::unique_ptr<TMovieSubtitleDecoder> subtitleDecoder_;
  std::unique_ptr<TMovieAudioDecoder> audioDecoder_;
  std::unique_ptr<TMovieAudioOutput> audioOutput_;

  std::thread readThread_;
  std::thread videoThread_;
  std::thread subtitleThread_;
  std::thread audioThread_;
  std::thread refreshThread_;
};
