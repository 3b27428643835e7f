// Cut-scene movies: the game's settings for them, the game's sounds around
// them and the main-loop passes while one plays.
#include "baselib/log.h"
#include "baselib/signalslot.h"
#include "graphicslib/graphics_instance.h"
#include "graphicslib/graphics_interface.h"
#include "kscommon/fontManager.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "ksplayer/control/gameControlEvth.h"
#include "mmedialib/movie.h"
#include "mmedialib/movieKind.h"
#include "mmedialib/soundInterface.h"

using namespace xmlname;

bool THGameControl::PlayMovie(const std::filesystem::path& path, bool fullScreen, int kind) {
  if (!AreMoviesEnabled() || path.empty() || !game_) return false;
  const TObjectHandle gameObject = game_->GetGameObject();

  // The game's last picture stays under the movie until its first frame.
  if (TGraphicsInterface* renderer = GetGraphics()) {
    renderer->BeginFrame();
    if (TPaintControl* scene = GetScenePaintControl()) scene->Paint();
    PaintInterfaces();
  }
  SetCurrent();

  const TObjectHandle subtitleFont = gameObject.GetLink(GameVideoSubtitleFont);
  fontManager_->SelectFont(subtitleFont.IsEmpty() ? gameObject.GetLink(GameActionTextFont) : subtitleFont);

  TMovieRequest request;
  request.file = path.string();
  request.sound = GetSoundEngine();
  request.subtitles = fontManager_.get();
  const TPoint subtitlePosition = gameObject.GetPoint(GameVideoSubtitlePosition);
  request.subtitleX = subtitlePosition.x;
  request.subtitleY = subtitlePosition.y;
  request.subtitleLanguage = gameObject.GetString(GameVideoSubtitleLanguage);
  request.audioLanguage = gameObject.GetString(GameVideoAudioLanguage);
  request.scrambled = gameObject.GetBool(GameVideosEncrypted);
  request.blackScreenAfter = gameObject.GetBool(GameShowBlackScreenAfterVideo);
  // The movie is always fitted into the game's picture; the flag only
  // mattered for a window smaller than the screen.
  (void)fullScreen;

  QuietSoundsForMovie(GetSoundEngine(), kind);
  const bool started = movie_->PlayCutScene(request);
  // Also a refused movie counts as playing: the next pass ends it, and the
  // game's sounds come back as the kind says.
  movieKind_ = kind;
  moviePlaying_ = true;
  return started;
}

bool THGameControl::UpdateMovie() {
  if (movie_->Update()) return true;
  LOG_INFO_MSG("The movie ended: %d pictures shown, %d dropped", movie_->PicturesShown(), movie_->PicturesDropped());
  moviePlaying_ = false;
  RestoreSoundsAfterMovie(GetSoundEngine(), movieKind_);
  return false;
}

void THGameControl::SetMovieHostHandler(std::function<void(const SDL_Event&)> handler) {
  movie_->SetHostEventHandler(std::move(handler));
}
