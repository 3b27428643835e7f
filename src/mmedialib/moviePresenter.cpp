// Picture timing and drawing of a playing movie.
#include "mmedialib/moviePresenter.h"

#include <algorithm>
#include <cmath>

#include "baselib/signalslot.h"
#include "graphicslib/graphics_instance.h"
#include "graphicslib/graphics_interface.h"
#include "mmedialib/movieClock.h"
#include "mmedialib/moviePipeline.h"

namespace {
// Synchronisation thresholds in seconds: corrections below the minimum are
// not worth making; above the maximum the timer is reset instead of caught
// up; pictures longer than the duplication threshold are stretched by the
// whole difference.
constexpr double kSyncThresholdMin = 0.04;
constexpr double kSyncThresholdMax = 0.1;
constexpr double kFrameDuplicationThreshold = 0.1;
// Gaps between timestamps above this are taken for a jump, not a duration.
constexpr double kMaxFrameDuration = 10.0;
// Subtitles stand this far above the bottom when the game sets no place.
constexpr int kSubtitleBottomMargin = 100;

double Gap(double from, double to, double fallback) {
  const double gap = to - from;
  return std::isnan(gap) || gap <= 0 || gap > kMaxFrameDuration ? fallback : gap;
}
}  // namespace

TMoviePresenter::TMoviePresenter(TMoviePipeline& pipeline, const TMovieDisplaySettings& settings)
    : pipeline_(pipeline), settings_(settings) {}

bool TMoviePresenter::Refresh(bool redraw) {
  TMoviePictureQueue& pictures = pipeline_.Pictures();
  if (pipeline_.IsPaused()) return redraw && DrawLast();
  for (;;) {
    TMoviePicture* next = pictures.Peek(0);
    if (!next) return redraw && DrawLast();
    const double now = MovieTimeNow();
    if (!pipeline_.SyncsToClock() || !anyShown_) {
      frameTimer_ = now;
      Show(*next, now, true);
      return true;
    }
    const double delay = TargetDelay(Gap(lastPts_, next->pts, lastDuration_));
    if (now < frameTimer_ + delay) return redraw && DrawLast();
    frameTimer_ += delay;
    if (delay > 0 && now - frameTimer_ > kSyncThresholdMax) frameTimer_ = now;
    // Late behind the audio: a picture whose successor is due already is
    // passed over.
    if (TMoviePicture* after = pictures.Peek(1); after && pipeline_.IsAudioMaster()) {
      if (now > frameTimer_ + Gap(next->pts, after->pts, next->duration)) {
        pipeline_.CountDisplayDrop();
        Show(*next, now, false);
        continue;
      }
    }
    Show(*next, now, true);
    return true;
  }
}

double TMoviePresenter::TargetDelay(double delay) const {
  const double master = pipeline_.MasterClock();
  if (std::isnan(master)) return delay;
  const double difference = pipeline_.VideoClock().Get() - master;
  if (std::isnan(difference) || std::fabs(difference) >= kMovieNoSyncThreshold) return delay;
  const double threshold = std::clamp(delay, kSyncThresholdMin, kSyncThresholdMax);
  if (difference <= -threshold) return std::max(0.0, delay + difference);
  if (difference >= threshold && delay > kFrameDuplicationThreshold) return delay + difference;
  if (difference >= threshold) return 2 * delay;
  return delay;
}

void TMoviePresenter::Show(TMoviePicture& picture, double now, bool draw) {
  pipeline_.VideoClock().Set(picture.pts, now);
  lastDuration_ = Gap(lastPts_, picture.pts, picture.duration);
  lastPts_ = picture.pts;
  if (draw) {
    if (pipeline_.HasSubtitles()) subtitle_ = pipeline_.Subtitles().TextAt(picture.pts);
    Draw(picture, subtitle_);
    ++shown_;
  }
  pipeline_.Pictures().Advance();
  if (!anyShown_) {
    anyShown_ = true;
    pipeline_.StartAudio();
  }
}

bool TMoviePresenter::DrawLast() {
  const TMoviePicture* last = pipeline_.Pictures().LastShown();
  if (!last) return false;
  Draw(*last, subtitle_);
  return true;
}

void TMoviePresenter::Draw(const TMoviePicture& picture, const std::string& subtitle) {
  TGraphicsInterface* renderer = GetGraphics();
  if (!renderer || picture.rgb.empty()) return;
  if (picture.width != textureWidth_ || picture.height != textureHeight_) {
    // The first picture, or the movie changed its size midway.
    renderer->CreateMovieTexture(picture.width, picture.height, true);
    textureWidth_ = picture.width;
    textureHeight_ = picture.height;
  }
  renderer->BeginFrame();
  renderer->DrawMovieFrame(picture.rgb.data());
  if (!subtitle.empty() && settings_.subtitles) {
    int x = settings_.subtitleX, y = settings_.subtitleY;
    if (x == -1 && y == -1) {
      x = renderer->GetRenderWidth() / 2;
      y = renderer->GetRenderHeight() - kSubtitleBottomMargin;
    }
    TSignalMessage message(kSignalDrawTextLines, x, y);
    message.text = subtitle;
    TSignalMessage reply;
    settings_.subtitles->OnSignal(message, reply);
  }
  renderer->EndFrame(true);
}

void TMoviePresenter::OnPauseToggled(bool paused) {
  const double now = MovieTimeNow();
  if (paused) pausedAt_ = now;
  else if (anyShown_) frameTimer_ += now - pausedAt_;
}
