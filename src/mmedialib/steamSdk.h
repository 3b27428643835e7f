// TSteamSDK: the player's link to the Steam client. When the Steam library
// ("libsteam_api.so") lies in the executable's directory, the link loads it,
// connects to the running client and reports the game's integer statistics
// and achievements, deletes savegame copies from the Steam cloud and opens
// web pages in the Steam overlay. Without the library the game runs
// unchanged: nothing is logged and every operation gives its neutral answer
// (-1 or false). The master control owns the one link of the run; every
// operation is made on the main thread.
#pragma once

#include <memory>
#include <string>

#include "mmedialib/steamInterfaces.h"

namespace platform {
class TDynamicLibrary;
}

// The library's file name; it is looked for only beside the executable, never
// in the working directory or on the loader's search path.
inline constexpr const char* kSteamLibraryFileName = "libsteam_api.so";

class TSteamSDK {
 public:
  // Loads the library beside the executable and connects; a failure leaves
  // the link without Steam.
  TSteamSDK();
  // The same with the library of another absolute directory: for tests that
  // put a fake library in a directory of their own.
  explicit TSteamSDK(const std::string& libraryDirectory);
  // Shuts the library's API down (also after a failed start) and unloads it.
  virtual ~TSteamSDK();
  TSteamSDK(const TSteamSDK&) = delete;
  TSteamSDK& operator=(const TSteamSDK&) = delete;

  // True when the statistics interface was obtained: statistics and
  // achievements reach Steam.
  bool IsInitialized() const { return userStats_ != nullptr; }

  // Statistics and achievements by the API names of the game's Steam
  // account. Every write is stored at once; its answer is that of the store.
  // The value of an integer statistic; -1 when it cannot be read.
  int GetStat(const std::string& apiName);
  bool SetStat(const std::string& apiName, int value);
  // Whether the achievement is done; false also when it cannot be read.
  bool GetAchievement(const std::string& apiName);
  bool SetAchievement(const std::string& apiName);
  bool ClearAchievement(const std::string& apiName);
  // Resets every statistic, and the achievements too when asked.
  bool ResetAllStats(bool achievementsToo);

  // Deletes the savegame's copy in the Steam cloud, where it is kept under
  // the file's base name; logs a warning when Steam refuses. The local file
  // is the caller's.
  void DeleteSteamCloudSavegame(const std::string& filePath);
  // Opens the page in the Steam overlay; true whenever the overlay can be
  // asked, whether it opened or not. False: the caller opens a browser.
  bool ActivateOverlayWebPage(const std::string& url);

 private:
  void Connect();
  // Answer of a write: stored at once when the write succeeded.
  bool StoreAfter(bool written);

  std::unique_ptr<platform::TDynamicLibrary> library_;
  std::string libraryPath_;
  TSteamClientGetter steamClient_ = nullptr;
  TSteamApiShutdown apiShutdown_ = nullptr;
  TSteamPipeGetter getPipe_ = nullptr;
  TSteamUserGetter getUser_ = nullptr;
  ISteamClient* client_ = nullptr;
  ISteamUserStats* userStats_ = nullptr;
  ISteamRemoteStorage* remoteStorage_ = nullptr;
  ISteamFriends* friends_ = nullptr;
  HSteamPipe pipe_ = -1;
  HSteamUser user_ = -1;
};
