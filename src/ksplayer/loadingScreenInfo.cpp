// Reading the loading-screen settings from the project.
#include "ksplayer/loadingScreenInfo.h"

#include "datastruct/objecthandle.h"
#include "kstables/gameXmlNames.h"

void ReadLoadingScreenInfo(TLoadingScreenInfo& info, const TObjectHandle& loading) {
  if (loading.IsEmpty()) return;
  info.progressPicture = loading.GetSprite(xmlname::LoadingStatusSprite);
  info.progressPosition = info.progressPicture.GetPosition();
  info.loadingPicture = loading.GetSprite(xmlname::LoadingSprite);
  // The flag is the inverse of LoadingStatusCover. The progress position is taken from the status
  // sprite's own position, so both come from the same object.
  info.progressByWidth = !loading.GetBool(xmlname::LoadingStatusCover);
  info.loadingMusic = loading.GetPath(xmlname::LoadingMusic);
}
