// TMovie: plays cut-scene movies inside the game's window. The master
// control starts a movie with PlayCutScene and, while it plays, spends every
// main-loop pass in Update, which reads the window-system events itself:
// Escape, a quit request or any game-controller button ends the movie, the
// space bar pauses it, losing the input focus mutes it (and the game's
// sounds), and the pipeline's refresh events show each picture when it is
// due. Window events are handed on to the host (the main loop keeps its
// window and focus state from them, and resizes the scene).
//
// The movie is found by the name the game gives (see TMovieSource); sound
// volumes and muting come from the sound engine through its signals, and
// subtitles are drawn by the font manager through signal 8196.
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

class TMoviePipeline;
class TMoviePresenter;
class TSignalSlot;

// What the master control gathers from the game for one movie.
struct TMovieRequest {
  std::string file;               // entry name or path, as the game names it
  TSignalSlot* sound = nullptr;   // the sound engine: volumes 4102/4103, muting 4097/4098
  TSignalSlot* subtitles = nullptr;  // the font manager, with the subtitle font selected
  int subtitleX = -1;             // game pixels; (-1, -1) centred near the bottom
  int subtitleY = -1;
  std::string subtitleLanguage;   // ISO 639 code; empty: no subtitles
  std::string audioLanguage;      // ISO 639 code; empty: the movie's best audio track
  bool scrambled = false;         // the game's movie containers have their head scrambled
  bool blackScreenAfter = false;  // one cleared frame is shown when the movie ends
  bool syncToClock = true;        // off: pictures as fast as they decode (benchmarks)
};

class TMovie {
 public:
  using TEventHandler = std::function<void(const SDL_Event&)>;

  TMovie();
  ~TMovie();
  TMovie(const TMovie&) = delete;
  TMovie& operator=(const TMovie&) = delete;

  // Receives the window events (shown, hidden, focus, size) and quit
  // requests that arrive while a movie plays.
  void SetHostEventHandler(TEventHandler handler) { hostHandler_ = std::move(handler); }

  // Starts the movie; false (logged) when it cannot be played. Either way
  // the next Update decides: false when nothing plays.
  bool PlayCutScene(const TMovieRequest& request);
  // One main-loop pass: handles events until a picture was shown (or a
  // short while passed); false once the movie has ended, Stop having run.
  bool Update();
  // Ends the movie: the pipeline stops first, then its events are dropped,
  // the movie texture deleted and, when asked for, a black frame shown.
  void Stop();
  bool IsPlaying() const { return playing_; }

  // Input as the event pass handles it, for hosts that read events
  // themselves: Escape ends the movie, space pauses or resumes it.
  void OnKeyDown(SDL_Keycode key);
  void OnFocusChanged(bool gained);
  void HandleEvent(const SDL_Event& event);

  bool IsPaused() const;
  // Pictures drawn and dropped in the current movie (or the last one).
  int PicturesShown() const;
  int PicturesDropped() const;

 private:
  void End();
  void OnRefresh();
  void TogglePause();

  std::unique_ptr<TMoviePipeline> pipeline_;
  std::unique_ptr<TMoviePresenter> presenter_;
  TEventHandler hostHandler_;
  TSignalSlot* sound_ = nullptr;
  int movieNumber_ = 0;
  bool playing_ = false;
  bool ended_ = false;
  bool blackScreenAfter_ = false;
  bool frameShown_ = false;
  bool redrawWanted_ = false;
  double lastPausedDraw_ = 0;
  int renderWidth_ = 0;
  int renderHeight_ = 0;
  bool startedEvents_ = false;
  // Counts of the movie last stopped, kept for the caller.
  int shownAtStop_ = 0;
  int droppedAtStop_ = 0;
};
