// TLoadingControl: the loading screen shown while the game's project loads:
// the loading picture centred in the game area and a progress picture that
// grows (or a cover that shrinks) with every progress report of the reader,
// with looping loading music.
#pragma once

#include <filesystem>

#include "baselib/geometry.h"
#include "graphicslib/paint_control.h"
#include "graphicslib/picture.h"

struct TLoadingScreenInfo;
class TSoundInterface;

class TLoadingControl : public TPaintControl {
 public:
  TLoadingControl() = default;
  ~TLoadingControl() override = default;

  // Loads and places the pictures and starts the music (when a sound engine
  // is given and the game names music).
  void Start(const TLoadingScreenInfo& info, TSoundInterface* soundEngine);
  // done of total units loaded. A total of 0 or less shows no progress.
  void SetProgress(int done, int total);
  void Paint() override;
  void StopMusic(TSoundInterface* soundEngine);
  // Once the load is over nothing draws the loading screen until the next
  // Start: the pictures let go of their textures, which stay in the sprite
  // cache as idle entries. A cache clear between two loads (a replaced game)
  // then finds no picture of the control holding one of them.
  void ReleasePictures();

  // What Paint draws of the progress picture, and where.
  const TRect& GetPartRectangle() const { return partRectangle_; }
  TPoint GetProgressPicturePosition() const { return progressPicture_.GetPosition(); }
  TPoint GetLoadingPicturePosition() const { return loadingPicture_.GetPosition(); }

 private:
  TPoint progressPosition_;
  TSize progressSize_;
  TRect partRectangle_;
  TPoint barOrigin_;
  bool progressByWidth_ = false;
  TPictureIO progressPicture_;
  TPictureIO loadingPicture_;
  std::filesystem::path loadingMusic_;
};

// Halves rounding toward minus infinity, as the loading screen centres its picture.
int FloorHalf(int value);
