// TLoadingScreenInfo: what the loading screen shows, taken from the first
// object of the game's Loadings table before the full load starts.
#pragma once

#include <filesystem>

#include "baselib/geometry.h"
#include "baselib/sprite.h"

class TObjectHandle;

struct TLoadingScreenInfo {
  TSprite loadingPicture;
  TSprite progressPicture;
  // True: the progress picture grows from width 0; false: it is a cover
  // over a bar drawn into the loading picture, moving right and shrinking.
  bool progressByWidth = false;
  std::filesystem::path loadingMusic;
  TPoint progressPosition;
  // The game size; set when the loading screen starts.
  TSize screenSize;
};

// Fills the settings from a Loadings object: LoadingSprite, LoadingStatusSprite
// (and its position), not LoadingStatusCover, LoadingMusic. An empty handle
// leaves the defaults (nothing shown, no music).
void ReadLoadingScreenInfo(TLoadingScreenInfo& info, const TObjectHandle& loading);
