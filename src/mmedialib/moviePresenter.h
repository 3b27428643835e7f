// The main thread's part of a playing movie: on every refresh it decides
// whether the next picture is due (its timing against the master clock, with
// pictures that came too late dropped), draws it through the renderer's
// movie texture and draws the subtitle of that moment through the subtitle
// receiver (the font manager's line-drawing signal 8196).
#pragma once

#include <string>

class TMoviePipeline;
struct TMoviePicture;
class TSignalSlot;

struct TMovieDisplaySettings {
  TSignalSlot* subtitles = nullptr;  // draws text; null: no subtitles shown
  // Where subtitles are drawn, in game pixels; (-1, -1): centred, 100 pixels
  // above the bottom.
  int subtitleX = -1;
  int subtitleY = -1;
};

class TMoviePresenter {
 public:
  TMoviePresenter(TMoviePipeline& pipeline, const TMovieDisplaySettings& settings);

  // One refresh tick: true when a picture was drawn. With redraw the
  // picture on screen is drawn again when no new one is due (after the
  // window was uncovered or resized, and while paused).
  bool Refresh(bool redraw);
  // Pausing stops the picture timing; resuming goes on where it stood.
  void OnPauseToggled(bool paused);
  // Pictures drawn so far.
  int PicturesShown() const { return shown_; }

 private:
  // Shows the next queued picture (or drops it, unseen, with draw false).
  void Show(TMoviePicture& picture, double now, bool draw);
  bool DrawLast();
  void Draw(const TMoviePicture& picture, const std::string& subtitle);
  double TargetDelay(double delay) const;

  TMoviePipeline& pipeline_;
  TMovieDisplaySettings settings_;
  int textureWidth_ = 0;
  int textureHeight_ = 0;
  double frameTimer_ = 0;
  double lastPts_ = 0;
  double lastDuration_ = 0;
  double pausedAt_ = 0;
  bool anyShown_ = false;
  int shown_ = 0;
  std::string subtitle_;
};
