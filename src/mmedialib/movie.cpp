// Control and event handling of cut-scene movies.
#include "mmedialib/movie.h"

extern "C" {
#include <libavutil/log.h>
}

#include "baselib/log.h"
#include "baselib/signalslot.h"
#include "graphicslib/graphics_instance.h"
#include "graphicslib/graphics_interface.h"
#include "mmedialib/audioDevice.h"
#include "mmedialib/movieClock.h"
#include "mmedialib/movieEvents.h"
#include "mmedialib/moviePipeline.h"
#include "mmedialib/moviePresenter.h"
#include "mmedialib/movieSource.h"
#include "mmedialib/movieVolume.h"
#include "mmedialib/soundInterface.h"

namespace {
// Waits for one event at most this long (the refresh ticks every 5 ms).
constexpr int kEventWaitMs = 10;
// A pass that shows no picture (no video, or it ended before the sound)
// still returns this soon, so the main loop keeps turning.
constexpr double kLongestPass = 0.1;
// While paused the picture is drawn again this often.
constexpr double kPausedRedraw = 0.04;
}  // namespace

TMovie::TMovie() = default;

TMovie::~TMovie() {
  if (playing_) Stop();
  if (startedEvents_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

bool TMovie::PlayCutScene(const TMovieRequest& request) {
  if (playing_) Stop();
  playing_ = true;
  ended_ = false;
  blackScreenAfter_ = request.blackScreenAfter;
  sound_ = request.sound;
  shownAtStop_ = droppedAtStop_ = 0;
  if (!SDL_WasInit(SDL_INIT_EVENTS)) {
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
      LOG_ERR("Unable to start SDL events for the movie: %s", SDL_GetError());
      return false;
    }
    startedEvents_ = true;
  }
  av_log_set_flags(AV_LOG_SKIP_REPEATED);
  TMoviePipelineOptions options;
  options.audioLanguage = request.audioLanguage;
  options.subtitleLanguage = request.subtitleLanguage;
  // What is heard is min(movie, global); the listener applies the global part.
  options.gain = MovieSourceGain(AskMovieGain(request.sound), GetListenerGain());
  options.sound = request.sound;
  options.syncToClock = request.syncToClock;
  std::unique_ptr<TMovieSource> source = TMovieSource::Open(request.file, request.scrambled);
  if (!source) return false;
  pipeline_ = TMoviePipeline::Open(std::move(source), request.file, options, ++movieNumber_);
  if (!pipeline_) return false;
  TMovieDisplaySettings display;
  display.subtitles = request.subtitles;
  display.subtitleX = request.subtitleX;
  display.subtitleY = request.subtitleY;
  presenter_ = std::make_unique<TMoviePresenter>(*pipeline_, display);
  if (const TGraphicsInterface* renderer = GetGraphics()) {
    renderWidth_ = renderer->GetRenderWidth();
    renderHeight_ = renderer->GetRenderHeight();
  }
  return true;
}

bool TMovie::Update() {
  if (!pipeline_ || ended_) {
    Stop();
    return false;
  }
  if (const TGraphicsInterface* renderer = GetGraphics()) {
    if (renderer->GetRenderWidth() != renderWidth_ || renderer->GetRenderHeight() != renderHeight_) {
      renderWidth_ = renderer->GetRenderWidth();
      renderHeight_ = renderer->GetRenderHeight();
      redrawWanted_ = true;
    }
  }
  frameShown_ = false;
  const double start = MovieTimeNow();
  while (!ended_ && !frameShown_ && MovieTimeNow() - start < kLongestPass) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, kEventWaitMs)) HandleEvent(event);
  }
  if (ended_) {
    Stop();
    return false;
  }
  return true;
}

void TMovie::HandleEvent(const SDL_Event& event) {
  if (IsAnyMovieRefresh(event)) {
    // Refreshes of a movie that has stopped are passed over.
    if (pipeline_ && IsMovieRefresh(event, pipeline_.get(), pipeline_->MovieNumber())) OnRefresh();
    return;
  }
  switch (event.type) {
    case SDL_KEYDOWN: OnKeyDown(event.key.keysym.sym); break;
    case SDL_QUIT:
      End();
      if (hostHandler_) hostHandler_(event);  // closing the window ends the game too
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: End(); break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) OnFocusChanged(true);
      else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) OnFocusChanged(false);
      else if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SHOWN)
        redrawWanted_ = true;
      if (hostHandler_) hostHandler_(event);
      break;
    default: break;
  }
}

void TMovie::OnKeyDown(SDL_Keycode key) {
  if (!pipeline_) return;
  if (key == SDLK_ESCAPE) End();
  else if (key == SDLK_SPACE) TogglePause();
}

void TMovie::OnFocusChanged(bool gained) {
  if (pipeline_) pipeline_->SetFocusMuted(!gained);
  if (sound_) {
    TSignalMessage reply;
    sound_->OnSignal(TSignalMessage(kSignalSoundMute, gained ? 0 : 1), reply);
  }
}

void TMovie::TogglePause() {
  pipeline_->TogglePause();
  presenter_->OnPauseToggled(pipeline_->IsPaused());
  redrawWanted_ = true;
}

void TMovie::OnRefresh() {
  pipeline_->RefreshTaken();
  if (pipeline_->IsFinished()) {
    End();
    return;
  }
  const bool paused = pipeline_->IsPaused();
  const double now = MovieTimeNow();
  const bool redraw = redrawWanted_ || (paused && now - lastPausedDraw_ >= kPausedRedraw);
  if (presenter_->Refresh(redraw)) {
    frameShown_ = true;
    redrawWanted_ = false;
    if (paused) lastPausedDraw_ = now;
  } else if (paused || !pipeline_->HasVideo()) {
    // Nothing to wait for in this pass.
    frameShown_ = true;
  }
}

void TMovie::End() {
  // The threads stop at once; Stop, at the end of the pass, cleans up.
  if (pipeline_) pipeline_->Close();
  ended_ = true;
}

void TMovie::Stop() {
  if (!playing_) return;
  // The pipeline goes before anything it uses: its threads read the movie
  // and push events.
  if (pipeline_) pipeline_->Close();
  if (presenter_) shownAtStop_ = presenter_->PicturesShown();
  if (pipeline_) droppedAtStop_ = pipeline_->DroppedPictures();
  presenter_.reset();
  pipeline_.reset();
  FlushMovieEvents();
  if (TGraphicsInterface* renderer = GetGraphics()) {
    renderer->DeleteMovieTexture();
    if (blackScreenAfter_) {
      renderer->BeginFrame();
      renderer->EndFrame(true);
    }
  }
  sound_ = nullptr;
  playing_ = false;
  ended_ = false;
  redrawWanted_ = false;
}

bool TMovie::IsPaused() const { return pipeline_ && pipeline_->IsPaused(); }

int TMovie::PicturesShown() const { return presenter_ ? presenter_->PicturesShown() : shownAtStop_; }

int TMovie::PicturesDropped() const { return pipeline_ ? pipeline_->DroppedPictures() : droppedAtStop_; }
