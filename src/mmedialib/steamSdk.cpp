// Loading the Steam library, connecting to the client and the operations of
// the link. The start-up follows a fixed order (library, SteamAPI_Init, the
// client, pipe and user, then the interfaces); each step that fails leaves
// the link without Steam and says why, except a missing library, which is
// the normal case of a game sold elsewhere and is not worth a log line.
#include "mmedialib/steamSdk.h"

#include <filesystem>
#include <system_error>

#include "baselib/log.h"
#include "platform/dynamicLibrary.h"
#include "platform/userdirs.h"

TSteamSDK::TSteamSDK() : TSteamSDK(GetExecutableDirectory()) {}

TSteamSDK::TSteamSDK(const std::string& directory) {
  if (directory.empty()) return;
  libraryPath_ = (directory == "/" ? std::string() : directory) + "/" + kSteamLibraryFileName;
  std::error_code error;
  if (!std::filesystem::exists(libraryPath_, error)) return;
  Connect();
}

TSteamSDK::~TSteamSDK() {
  if (apiShutdown_) apiShutdown_();
  library_.reset();
}

void TSteamSDK::Connect() {
  auto library = std::make_unique<platform::TDynamicLibrary>();
  std::string reason;
  if (!library->Load(libraryPath_, &reason)) {
    LOG_ERR("Unable to load dll: %s", libraryPath_.c_str());
    LOG_INFO_MSG("%s", reason.c_str());
    return;
  }
  library_ = std::move(library);
  LOG_INFO_MSG("Loaded steam library.");

  const auto apiInit = library_->GetFunction<TSteamApiInit>(kSteamApiInitName);
  apiShutdown_ = library_->GetFunction<TSteamApiShutdown>(kSteamApiShutdownName);
  if (!apiInit) {
    LOG_ERR("SteamAPI_Init not found in: %s", libraryPath_.c_str());
    return;
  }
  if (!apiInit()) {
    LOG_WARN("Failed to initialize Steam API.");
    return;
  }

  steamClient_ = library_->GetFunction<TSteamClientGetter>(kSteamClientName);
  if (!steamClient_) {
    LOG_ERR("SteamClient not found in: %s", libraryPath_.c_str());
    return;
  }
  client_ = steamClient_();
  if (!client_) {
    LOG_INFO_MSG("Steam client not active.");
    return;
  }

  // A library without these getters cannot connect either.
  getPipe_ = library_->GetFunction<TSteamPipeGetter>(kSteamGetPipeName);
  getUser_ = library_->GetFunction<TSteamUserGetter>(kSteamGetUserName);
  pipe_ = getPipe_ ? getPipe_() : -1;
  user_ = getUser_ ? getUser_() : -1;
  if (pipe_ == -1 || user_ == -1) {
    LOG_INFO_MSG("Steam: No connection possible");
    return;
  }

  userStats_ = client_->GetISteamUserStats(user_, pipe_, kSteamUserStatsVersion);
  remoteStorage_ = client_->GetISteamRemoteStorage(user_, pipe_, kSteamRemoteStorageVersion);
  friends_ = client_->GetISteamFriends(user_, pipe_, kSteamFriendsVersion);
}

bool TSteamSDK::StoreAfter(bool written) { return written && userStats_->StoreStats(); }

int TSteamSDK::GetStat(const std::string& apiName) {
  if (!userStats_) return -1;
  int32_t value = 0;
  return userStats_->GetStat(apiName.c_str(), &value) ? value : -1;
}

bool TSteamSDK::SetStat(const std::string& apiName, int value) {
  if (!userStats_) return false;
  return StoreAfter(userStats_->SetStat(apiName.c_str(), value));
}

bool TSteamSDK::GetAchievement(const std::string& apiName) {
  if (!userStats_) return false;
  bool achieved = false;
  return userStats_->GetAchievement(apiName.c_str(), &achieved) && achieved;
}

bool TSteamSDK::SetAchievement(const std::string& apiName) {
  if (!userStats_) return false;
  return StoreAfter(userStats_->SetAchievement(apiName.c_str()));
}

bool TSteamSDK::ClearAchievement(const std::string& apiName) {
  if (!userStats_) return false;
  return StoreAfter(userStats_->ClearAchievement(apiName.c_str()));
}

bool TSteamSDK::ResetAllStats(bool achievementsToo) {
  if (!userStats_) return false;
  return StoreAfter(userStats_->ResetAllStats(achievementsToo));
}

void TSteamSDK::DeleteSteamCloudSavegame(const std::string& filePath) {
  if (!remoteStorage_) return;
  // The cloud knows the savegame by its name in the game's cloud folder; the
  // local directory in front of it means nothing there.
  const std::string cloudName = std::filesystem::path(filePath).filename().string();
  if (!remoteStorage_->FileDelete(cloudName.c_str())) LOG_WARN("Delete savegame from steam cloud failed");
}

bool TSteamSDK::ActivateOverlayWebPage(const std::string& url) {
  if (!friends_) return false;
  friends_->ActivateGameOverlayToWebPage(url.c_str(), true);
  return true;
}
