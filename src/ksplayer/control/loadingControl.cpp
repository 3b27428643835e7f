// Layout and drawing of the loading screen.
#include "ksplayer/control/loadingControl.h"

#include "ksplayer/loadingScreenInfo.h"
#include "mmedialib/soundInterface.h"

// Plain integer division rounds negatives toward zero; here -5 gives -3, not -2. A picture one
// pixel wider than the screen therefore starts one pixel further left.
int FloorHalf(int value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

void TLoadingControl::Start(const TLoadingScreenInfo& info, TSoundInterface* soundEngine) {
  loadingPicture_.CopyFrom(info.loadingPicture);
  if (!loadingPicture_.IsPathEmpty()) loadingPicture_.Load(loadingPicture_.GetPath().CStr(), TPictureIO::eLoadCacheFirst);
  // The loading picture is centred: a 600-pixel picture on a 640 screen starts at x 20.
  const TPoint offset{FloorHalf(info.screenSize.width - loadingPicture_.GetWidth()),
                      FloorHalf(info.screenSize.height - loadingPicture_.GetHeight())};
  loadingPicture_.SetPosition(offset, -1);

  if (soundEngine) {
    loadingMusic_ = info.loadingMusic;
    if (!loadingMusic_.empty()) soundEngine->StartSound(loadingMusic_, 100, 0, true, kSoundMusic, true, 0);
  }

  progressByWidth_ = info.progressByWidth;
  progressPicture_.CopyFrom(info.progressPicture);
  if (!progressPicture_.IsPathEmpty())
    progressPicture_.Load(progressPicture_.GetPath().CStr(), TPictureIO::eLoadCacheFirst);
  progressPosition_ = info.progressPosition;
  progressSize_ = {progressPicture_.GetWidth(), progressPicture_.GetHeight()};

  // The progress position is relative to the centred loading picture, so the bar moves with it.
  barOrigin_ = {progressPosition_.x + offset.x, progressPosition_.y + offset.y};
  progressPicture_.SetPosition(barOrigin_, -1);
  // In width mode the part starts empty and grows. Otherwise the whole picture shows at first and
  // shrinks from the left.
  partRectangle_ = {0, 0, progressByWidth_ ? 0 : progressSize_.width, progressSize_.height};
}

void TLoadingControl::SetProgress(int done, int total) {
  // The reader is meant to report a positive total; anything else shows the
  // state before the load (no division by zero).
  if (total <= 0) return;
  // This is the number of pixels per loaded unit. A 200-pixel picture with a total of 50 gives 4.
  const float step = static_cast<float>(progressSize_.width) / static_cast<float>(total);
  // With done 10 of 50, width mode shows the leftmost 40 pixels.
  if (progressByWidth_) {
    partRectangle_.width = static_cast<int>(static_cast<float>(done) * step);
  } else {
    // In cover mode the picture moves right by the done share, 40 pixels in the same example. It
    // draws only the 160 pixels of the remaining share.
    progressPicture_.SetPosition({barOrigin_.x + static_cast<int>(static_cast<float>(done) * step), barOrigin_.y}, -1);
    partRectangle_.width = static_cast<int>(static_cast<float>(total - done) * step);
  }
}

void TLoadingControl::Paint() {
  SetCurrent();
  loadingPicture_.Draw(1.0f, -1);
  progressPicture_.DrawPart(partRectangle_, 1.0f, -1);
}

void TLoadingControl::ReleasePictures() {
  loadingPicture_.Unload();
  progressPicture_.Unload();
}

void TLoadingControl::StopMusic(TSoundInterface* soundEngine) {
  // The music file is remembered only by Start with a sound engine, so nothing is stopped when no
  // music was started.
  if (soundEngine && !loadingMusic_.empty()) soundEngine->StopSoundByFile(loadingMusic_);
}
