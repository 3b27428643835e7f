// A fake Steam library for the tests of the Steam link, built as a shared
// library and placed beside a test program as "libsteam_api.so". It exports
// the C entry points and implements the interfaces the link declares, logs
// every call and answers from the environment (fakeSteamSettings.h), so a
// test can make any step of the start-up fail or any call be refused.
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "fakesteam/fakeSteamLog.h"
#include "mmedialib/steamInterfaces.h"

#define FAKE_STEAM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

bool IsSet(const char* variable) { return std::getenv(variable) != nullptr; }

std::set<std::string> SplitList(const char* variable) {
  std::set<std::string> items;
  std::istringstream text(std::getenv(variable) ? std::getenv(variable) : "");
  for (std::string item; std::getline(text, item, ',');)
    if (!item.empty()) items.insert(item);
  return items;
}

std::map<std::string, int32_t> SplitValues(const char* variable) {
  std::map<std::string, int32_t> values;
  for (const std::string& item : SplitList(variable)) {
    const size_t equals = item.find('=');
    if (equals != std::string::npos) values[item.substr(0, equals)] = std::atoi(item.c_str() + equals + 1);
  }
  return values;
}

// What the game's account holds in this run; read at SteamAPI_Init.
struct TAccount {
  std::map<std::string, int32_t> stats;
  std::map<std::string, int32_t> achievements;
  std::set<std::string> refused;
};
TAccount g_account;

// Logs the call; false when the test told it to refuse.
bool Call(const char* name, const std::string& arguments = {}) {
  FakeSteamLog(arguments.empty() ? std::string(name) : std::string(name) + " " + arguments);
  return g_account.refused.count(name) == 0;
}

class TFakeUserStats final : public ISteamUserStats {
 public:
  bool GetStat(const char* name, int32_t* value) override {
    if (!Call("GetStat", name)) return false;
    const auto found = g_account.stats.find(name);
    if (found == g_account.stats.end()) return false;
    *value = found->second;
    return true;
  }
  bool SetStat(const char* name, int32_t value) override {
    if (!Call("SetStat", std::string(name) + " " + std::to_string(value))) return false;
    const auto found = g_account.stats.find(name);
    if (found == g_account.stats.end()) return false;
    found->second = value;
    return true;
  }
  bool GetAchievement(const char* name, bool* achieved) override {
    if (!Call("GetAchievement", name)) return false;
    const auto found = g_account.achievements.find(name);
    if (found == g_account.achievements.end()) return false;
    *achieved = found->second != 0;
    return true;
  }
  bool SetAchievement(const char* name) override { return Mark("SetAchievement", name, 1); }
  bool ClearAchievement(const char* name) override { return Mark("ClearAchievement", name, 0); }
  bool StoreStats() override { return Call("StoreStats"); }
  bool ResetAllStats(bool achievementsToo) override {
    if (!Call("ResetAllStats", achievementsToo ? "1" : "0")) return false;
    for (auto& stat : g_account.stats) stat.second = 0;
    if (achievementsToo)
      for (auto& achievement : g_account.achievements) achievement.second = 0;
    return true;
  }

 private:
  static bool Mark(const char* call, const char* name, int32_t done) {
    if (!Call(call, name)) return false;
    const auto found = g_account.achievements.find(name);
    if (found == g_account.achievements.end()) return false;
    found->second = done;
    return true;
  }
};

class TFakeRemoteStorage final : public ISteamRemoteStorage {
 public:
  bool FileDelete(const char* fileName) override { return Call("FileDelete", fileName); }
};

class TFakeFriends final : public ISteamFriends {
 public:
  void ActivateGameOverlayToWebPage(const char* url, bool modal) override {
    Call("ActivateGameOverlayToWebPage", std::string(url) + (modal ? " 1" : " 0"));
  }
};

TFakeUserStats g_userStats;
TFakeRemoteStorage g_remoteStorage;
TFakeFriends g_friends;

// Hands out an interface only to the connection it gave out and only for the
// version it implements. The versions are spelled here on their own, so a
// wrong name in the link shows as a missing interface.
template <class TInterface>
TInterface* Interface(const char* call, HSteamUser user, HSteamPipe pipe, const char* version,
                      const char* implemented, TInterface* object) {
  Call(call, std::to_string(user) + " " + std::to_string(pipe) + " " + version);
  const bool ours = user == kFakeSteamUser && pipe == kFakeSteamPipe && std::string(version) == implemented;
  return ours ? object : nullptr;
}

class TFakeClient final : public ISteamClient {
 public:
  ISteamFriends* GetISteamFriends(HSteamUser user, HSteamPipe pipe, const char* version) override {
    return Interface("GetISteamFriends", user, pipe, version, "SteamFriends014", &g_friends);
  }
  ISteamUserStats* GetISteamUserStats(HSteamUser user, HSteamPipe pipe, const char* version) override {
    return Interface("GetISteamUserStats", user, pipe, version, "STEAMUSERSTATS_INTERFACE_VERSION011",
                     &g_userStats);
  }
  ISteamRemoteStorage* GetISteamRemoteStorage(HSteamUser user, HSteamPipe pipe, const char* version) override {
    return Interface("GetISteamRemoteStorage", user, pipe, version, "STEAMREMOTESTORAGE_INTERFACE_VERSION012",
                     &g_remoteStorage);
  }
};

TFakeClient g_client;

__attribute__((destructor)) void Unloaded() { FakeSteamLog("unloaded"); }

}  // namespace

FAKE_STEAM_EXPORT bool SteamAPI_Init() {
  g_account.stats = SplitValues(kFakeSteamStats);
  g_account.achievements = SplitValues(kFakeSteamAchievements);
  g_account.refused = SplitList(kFakeSteamRefuse);
  FakeSteamLog("SteamAPI_Init");
  return !IsSet(kFakeSteamInitFails);
}

FAKE_STEAM_EXPORT void SteamAPI_Shutdown() { FakeSteamLog("SteamAPI_Shutdown"); }

FAKE_STEAM_EXPORT ISteamClient* SteamClient() {
  FakeSteamLog("SteamClient");
  return IsSet(kFakeSteamNullClient) ? nullptr : &g_client;
}

FAKE_STEAM_EXPORT HSteamPipe SteamAPI_GetHSteamPipe() {
  FakeSteamLog("SteamAPI_GetHSteamPipe");
  return IsSet(kFakeSteamBadPipe) ? -1 : kFakeSteamPipe;
}

FAKE_STEAM_EXPORT HSteamUser SteamAPI_GetHSteamUser() {
  FakeSteamLog("SteamAPI_GetHSteamUser");
  return kFakeSteamUser;
}
