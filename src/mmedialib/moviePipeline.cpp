// Opening, running and closing the threads of one movie.
#include "mmedialib/moviePipeline.h"

#include <chrono>
#include <cmath>

extern "C" {
#include <libavformat/avformat.h>
}

#include "baselib/log.h"
#include "mmedialib/movieAudioDecoder.h"
#include "mmedialib/movieAudioOutput.h"
#include "mmedialib/movieCodec.h"
#include "mmedialib/movieEvents.h"
#include "mmedialib/movieInput.h"
#include "mmedialib/moviePictureBudget.h"
#include "mmedialib/movieReader.h"
#include "mmedialib/movieSource.h"
#include "mmedialib/movieStreamChoice.h"
#include "mmedialib/movieSubtitleDecoder.h"
#include "mmedialib/movieVideoDecoder.h"

namespace {
constexpr auto kRefreshTick = std::chrono::milliseconds(5);
// Pictures of movies whose frame rate FFmpeg cannot tell last this long.
constexpr double kDefaultFrameDuration = 1.0 / 25.0;

void Join(std::thread& thread) {
  if (thread.joinable()) thread.join();
}
}  // namespace

TMoviePipeline::TMoviePipeline(const TMoviePipelineOptions& options, int movie) : options_(options), movie_(movie) {}

TMoviePipeline::~TMoviePipeline() { Close(); }

// input_ keeps a reference to abort_, a member declared before it and so destroyed after it. On
// failure the pipeline is destroyed before Start, so Close finds no thread to join.
std::unique_ptr<TMoviePipeline> TMoviePipeline::Open(std::unique_ptr<TMovieSource> source, const std::string& name,
                                                     const TMoviePipelineOptions& options, int movie) {
  std::unique_ptr<TMoviePipeline> pipeline(new TMoviePipeline(options, movie));
  pipeline->input_ = TMovieInput::Open(std::move(source), name, pipeline->abort_);
  if (!pipeline->input_ || !pipeline->OpenTracks(name)) return nullptr;
  pipeline->Start();
  return pipeline;
}

const std::string& TMoviePipeline::Name() const { return input_->Name(); }

// Audio and video are opened first, and subtitles only once one of them has a decoder. A chosen
// track whose decoder fails to open is left out.
bool TMoviePipeline::OpenTracks(const std::string& name) {
  AVFormatContext& format = *input_->Format();
  const TMovieStreamChoice choice = ChooseMovieStreams(format, options_.audioLanguage, options_.subtitleLanguage);
  TMovieReader::TQueues queues;
  if (choice.audio >= 0) {
    const AVStream& stream = *format.streams[choice.audio];
    if (TCodecContextPtr codec = OpenStreamDecoder(stream, name)) {
      audioDecoder_ = std::make_unique<TMovieAudioDecoder>(std::move(codec), stream, audioPackets_, name);
      TMovieAudioControls controls;
      controls.gain = options_.gain;
      controls.sound = options_.sound;
      controls.focusMuted = &focusMuted_;
      controls.paused = &paused_;
      controls.abort = &abort_;
      audioOutput_ = std::make_unique<TMovieAudioOutput>(*audioDecoder_, audioClock_, controls);
      queues.audioStream = choice.audio;
      queues.audio = &audioPackets_;
    }
  }
  if (choice.video >= 0) {
    AVStream& stream = *format.streams[choice.video];
    // A header that tells no size leaves the check to the video thread.
    const int width = stream.codecpar->width, height = stream.codecpar->height;
    // A header with one side zero and the other set is still checked and refused, since both sides
    // must be positive. A refused size ends the whole movie, audio included.
    if ((width != 0 || height != 0) && !CheckMoviePictureSize(name, width, height)) return false;
    if (TCodecContextPtr codec = OpenStreamDecoder(stream, name)) {
      const AVRational rate = av_guess_frame_rate(&format, &stream, nullptr);
      // A rate of 25/1 gives 0.04 s a picture and 30000/1001 about 0.0334 s. An unknown rate of
      // 0/1 falls back to 0.04 s.
      const double frameDuration = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : kDefaultFrameDuration;
      // The lateness callback captures this and runs on the video thread, which Close joins before
      // the pipeline is freed.
      videoDecoder_ = std::make_unique<TMovieVideoDecoder>(
          std::move(codec), stream, frameDuration, videoPackets_, pictures_,
          [this](double pts) { return IsPictureLate(pts); }, name);
      queues.videoStream = choice.video;
      queues.video = &videoPackets_;
    }
  }
  if (!videoDecoder_ && !audioDecoder_) {
    LOG_ERR("%s: could not open codecs", name.c_str());
    return false;
  }
  if (choice.subtitle >= 0) {
    const AVStream& stream = *format.streams[choice.subtitle];
    if (TCodecContextPtr codec = OpenStreamDecoder(stream, name)) {
      subtitleDecoder_ = std::make_unique<TMovieSubtitleDecoder>(std::move(codec), stream, subtitlePackets_, subtitles_);
      queues.subtitleStream = choice.subtitle;
      queues.subtitles = &subtitlePackets_;
    }
  }
  // Packets of the other tracks are not even handed out.
  for (unsigned i = 0; i < format.nb_streams; ++i) {
    // queues names only the tracks whose decoder opened, so a chosen track whose decoder failed is
    // discarded along with every track that was not chosen.
    const int index = static_cast<int>(i);
    if (index != queues.videoStream && index != queues.audioStream && index != queues.subtitleStream)
      format.streams[i]->discard = AVDISCARD_ALL;
  }
  reader_ = std::make_unique<TMovieReader>(format, queues, abort_, name);
  return true;
}

void TMoviePipeline::Start() {
  readThread_ = std::thread([this] { reader_->Run(); });
  if (videoDecoder_) videoThread_ = std::thread([this] { videoDecoder_->Run(); });
  if (subtitleDecoder_) subtitleThread_ = std::thread([this] { subtitleDecoder_->Run(); });
  refreshThread_ = std::thread([this] { RunRefresh(); });
  if (!videoDecoder_) StartAudio();
}

void TMoviePipeline::StartAudio() {
  // exchange lets only the first call start the thread, even when two calls race. closed_ keeps a
  // thread from being started after Close has joined the others.
  if (!audioOutput_ || closed_ || audioStarted_.exchange(true)) return;
  audioThread_ = std::thread([this] { audioOutput_->Run(); });
}

void TMoviePipeline::RunRefresh() {
  while (!abort_) {
    // refreshPending_ allows at most one refresh in SDL's queue at a time. A failed push clears it
    // again, so the next pass retries instead of waiting for a RefreshTaken that never comes.
    if (!refreshPending_.exchange(true) && !PushMovieRefresh(this, movie_)) refreshPending_ = false;
    if (options_.syncToClock) {
      std::this_thread::sleep_for(kRefreshTick);
      continue;
    }
    // Unsynchronised, the next refresh goes out as soon as the last one was
    // taken and a picture waits, not at the next tick.
    {
      std::unique_lock lock(refreshMutex_);
      refreshTaken_.wait_for(lock, kRefreshTick, [&] { return abort_ || !refreshPending_; });
    }
    // This waits up to another tick for a queued picture, so one pass lasts at most about 10 ms.
    pictures_.WaitForQueued(kRefreshTick);
  }
}

// Clearing the flag under the mutex keeps the refresh thread from missing this notify between its
// predicate check and its wait.
void TMoviePipeline::RefreshTaken() {
  std::lock_guard lock(refreshMutex_);
  refreshPending_ = false;
  refreshTaken_.notify_one();
}

// Every queue is aborted before any join, so threads blocked in Take, WaitForFreeSlot or
// WaitForQueued wake and can finish. A second call returns at once.
void TMoviePipeline::Close() {
  if (closed_) return;
  closed_ = true;
  abort_ = true;
  videoPackets_.Abort();
  audioPackets_.Abort();
  subtitlePackets_.Abort();
  pictures_.Abort();
  subtitles_.Abort();
  {
    std::lock_guard lock(refreshMutex_);
    refreshTaken_.notify_all();
  }
  Join(readThread_);
  Join(videoThread_);
  Join(subtitleThread_);
  Join(audioThread_);
  Join(refreshThread_);
}

// A failed video decoder ends the movie at once. Otherwise the movie ends when the reader is at
// its end, the video is decoded and fully shown, and any started audio has played out.
bool TMoviePipeline::IsFinished() const {
  if (closed_) return true;
  if (videoDecoder_ && videoDecoder_->Failed()) return true;
  if (!reader_->ReachedEnd()) return false;
  if (videoDecoder_ && !(videoDecoder_->Finished() && pictures_.Queued() == 0)) return false;
  if (audioOutput_ && audioStarted_ && !audioOutput_->Finished()) return false;
  return true;
}

// If not, pictures keep their own timing and MasterClock is NaN.
bool TMoviePipeline::IsAudioMaster() const {
  return audioOutput_ && audioStarted_ && audioOutput_->IsAudible() && audioClock_.IsSet();
}

double TMoviePipeline::MasterClock() const { return IsAudioMaster() ? audioClock_.Get() : NAN; }

// A picture is late when the audio clock has passed its pts by less than kMovieNoSyncThreshold:
// clock 10.00 and pts 9.96 is late, while pts 10.10 is not. A picture further behind than the
// threshold is not counted as late.
bool TMoviePipeline::IsPictureLate(double pts) const {
  if (!options_.syncToClock || !IsAudioMaster()) return false;
  // Only while more pictures wait: the last one of a run is always shown.
  if (videoPackets_.Count() == 0) return false;
  const double behind = MasterClock() - pts;
  return behind > 0 && behind < kMovieNoSyncThreshold;
}

void TMoviePipeline::TogglePause() {
  const bool paused = !paused_;
  paused_ = paused;
  audioClock_.SetPaused(paused);
  videoClock_.SetPaused(paused);
}

int TMoviePipeline::DroppedPictures() const {
  return displayDrops_ + (videoDecoder_ ? videoDecoder_->DroppedEarly() : 0);
}
