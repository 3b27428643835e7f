// The parts of the Steam library the player uses: five C entry points and
// three interfaces handed out by the client. The interfaces are C++ objects
// made by the library and called through their virtual tables, so each
// class below reproduces the table of the interface version the player asks
// for: the entries the player calls by their names, the slots in front of
// them as placeholders, nothing after the last one it calls. A version
// string fixes its table for good, which is why the player names the
// versions instead of taking whatever the library offers as current.
// The test double of the library implements the same declarations.
#pragma once

#include <cstdint>

// Handles of the connection to the Steam client; -1 means none.
using HSteamPipe = int32_t;
using HSteamUser = int32_t;

class ISteamClient;
class ISteamUserStats;
class ISteamRemoteStorage;
class ISteamFriends;

// The C entry points, looked up by these names.
inline constexpr const char* kSteamApiInitName = "SteamAPI_Init";
inline constexpr const char* kSteamApiShutdownName = "SteamAPI_Shutdown";
inline constexpr const char* kSteamClientName = "SteamClient";
inline constexpr const char* kSteamGetPipeName = "SteamAPI_GetHSteamPipe";
inline constexpr const char* kSteamGetUserName = "SteamAPI_GetHSteamUser";
using TSteamApiInit = bool (*)();
using TSteamApiShutdown = void (*)();
using TSteamClientGetter = ISteamClient* (*)();
using TSteamPipeGetter = HSteamPipe (*)();
using TSteamUserGetter = HSteamUser (*)();

// Versions of the three interfaces, each naming the table declared below.
inline constexpr const char* kSteamUserStatsVersion = "STEAMUSERSTATS_INTERFACE_VERSION011";
inline constexpr const char* kSteamRemoteStorageVersion = "STEAMREMOTESTORAGE_INTERFACE_VERSION012";
inline constexpr const char* kSteamFriendsVersion = "SteamFriends014";

// The client (whatever version the library's SteamClient answers: the
// slots up to the remote-storage getter are the same in all of them).
class ISteamClient {
 public:
  virtual void CreateSteamPipe() {}                  // 0
  virtual void BReleaseSteamPipe() {}                // 1
  virtual void ConnectToGlobalUser() {}              // 2
  virtual void CreateLocalUser() {}                  // 3
  virtual void ReleaseUser() {}                      // 4
  virtual void GetISteamUser() {}                    // 5
  virtual void GetISteamGameServer() {}              // 6
  virtual void SetLocalIPBinding() {}                // 7
  virtual ISteamFriends* GetISteamFriends(HSteamUser user, HSteamPipe pipe, const char* version) = 0;  // 8
  virtual void GetISteamUtils() {}                   // 9
  virtual void GetISteamMatchmaking() {}             // 10
  virtual void GetISteamMatchmakingServers() {}      // 11
  virtual void GetISteamGenericInterface() {}        // 12
  virtual ISteamUserStats* GetISteamUserStats(HSteamUser user, HSteamPipe pipe, const char* version) = 0;  // 13
  virtual void GetISteamGameServerStats() {}         // 14
  virtual void GetISteamApps() {}                    // 15
  virtual void GetISteamNetworking() {}              // 16
  virtual ISteamRemoteStorage* GetISteamRemoteStorage(HSteamUser user, HSteamPipe pipe,
                                                      const char* version) = 0;  // 17

 protected:
  ~ISteamClient() = default;  // owned by the library
};

// "STEAMUSERSTATS_INTERFACE_VERSION011". Statistics and achievements of the
// running game, kept by the client until StoreStats sends them.
class ISteamUserStats {
 public:
  virtual void RequestCurrentStats() {}                                     // 0
  virtual bool GetStat(const char* name, int32_t* value) = 0;               // 1
  virtual void GetStatFloat() {}                                            // 2
  virtual bool SetStat(const char* name, int32_t value) = 0;                // 3
  virtual void SetStatFloat() {}                                            // 4
  virtual void UpdateAvgRateStat() {}                                       // 5
  virtual bool GetAchievement(const char* name, bool* achieved) = 0;        // 6
  virtual bool SetAchievement(const char* name) = 0;                        // 7
  virtual bool ClearAchievement(const char* name) = 0;                      // 8
  virtual void GetAchievementAndUnlockTime() {}                             // 9
  virtual bool StoreStats() = 0;                                            // 10
  virtual void GetAchievementIcon() {}                                      // 11
  virtual void GetAchievementDisplayAttribute() {}                          // 12
  virtual void IndicateAchievementProgress() {}                             // 13
  virtual void GetNumAchievements() {}                                      // 14
  virtual void GetAchievementName() {}                                      // 15
  virtual void RequestUserStats() {}                                        // 16
  virtual void GetUserStat() {}                                             // 17
  virtual void GetUserStatFloat() {}                                        // 18
  virtual void GetUserAchievement() {}                                      // 19
  virtual void GetUserAchievementAndUnlockTime() {}                         // 20
  virtual bool ResetAllStats(bool achievementsToo) = 0;                     // 21

 protected:
  ~ISteamUserStats() = default;
};

// "STEAMREMOTESTORAGE_INTERFACE_VERSION012". The game's files in the Steam
// cloud, named relative to the game's cloud folder.
class ISteamRemoteStorage {
 public:
  virtual void FileWrite() {}                           // 0
  virtual void FileRead() {}                            // 1
  virtual void FileForget() {}                          // 2
  virtual bool FileDelete(const char* fileName) = 0;    // 3

 protected:
  ~ISteamRemoteStorage() = default;
};

// "SteamFriends014". Only the overlay is used.
class ISteamFriends {
 public:
  virtual void GetPersonaName() {}                  // 0
  virtual void SetPersonaName() {}                  // 1
  virtual void GetPersonaState() {}                 // 2
  virtual void GetFriendCount() {}                  // 3
  virtual void GetFriendByIndex() {}                // 4
  virtual void GetFriendRelationship() {}           // 5
  virtual void GetFriendPersonaState() {}           // 6
  virtual void GetFriendPersonaName() {}            // 7
  virtual void GetFriendGamePlayed() {}             // 8
  virtual void GetFriendPersonaNameHistory() {}     // 9
  virtual void GetPlayerNickname() {}               // 10
  virtual void HasFriend() {}                       // 11
  virtual void GetClanCount() {}                    // 12
  virtual void GetClanByIndex() {}                  // 13
  virtual void GetClanName() {}                     // 14
  virtual void GetClanTag() {}                      // 15
  virtual void GetClanActivityCounts() {}           // 16
  virtual void DownloadClanActivityCounts() {}      // 17
  virtual void GetFriendCountFromSource() {}        // 18
  virtual void GetFriendFromSourceByIndex() {}      // 19
  virtual void IsUserInSource() {}                  // 20
  virtual void SetInGameVoiceSpeaking() {}          // 21
  virtual void ActivateGameOverlay() {}             // 22
  virtual void ActivateGameOverlayToUser() {}       // 23
  // The flag asks for a modal overlay where the client knows the choice;
  // a client without it ignores the extra argument.
  virtual void ActivateGameOverlayToWebPage(const char* url, bool modal) = 0;  // 24

 protected:
  ~ISteamFriends() = default;
};
