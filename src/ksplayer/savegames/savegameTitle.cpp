// Savegame titles from the scene's name and the local time.
#include "ksplayer/savegames/savegameTitle.h"

#include <chrono>
#include <cstdio>

#include "kstables/scene.h"

// tm_mon counts from 0 and tm_year from 1900. Day 3, tm_mon 3, tm_year 121 at 9:05 gives "
// 3.4.2021, 9:05h". snprintf cuts the text at the 64-byte buffer.
std::string FormatSavegameTitle(const std::string& sceneName, const std::tm& time) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, " %d.%d.%04d, %d:%02dh", time.tm_mday, time.tm_mon + 1, time.tm_year + 1900,
                time.tm_hour, time.tm_min);
  return sceneName + stamp;
}

std::string MakeSavegameName(const TObjectHandle& scene) {
  // localtime_r fills the caller's own struct, which is then read for the local time.
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  return FormatSavegameTitle(TTScene(scene).GetNameText(), local);
}
