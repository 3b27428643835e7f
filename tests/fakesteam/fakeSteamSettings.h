// How the tests steer the fake Steam library: environment variables read by
// the library inside the test program, and the handles it gives out.
#pragma once

// Path of the call log: one line per call into the library, appended.
inline constexpr const char* kFakeSteamLog = "KS_FAKE_STEAM_LOG";
// Any value: SteamAPI_Init answers false.
inline constexpr const char* kFakeSteamInitFails = "KS_FAKE_STEAM_INIT_FAILS";
// Any value: SteamClient answers null.
inline constexpr const char* kFakeSteamNullClient = "KS_FAKE_STEAM_NULL_CLIENT";
// Any value: SteamAPI_GetHSteamPipe answers -1.
inline constexpr const char* kFakeSteamBadPipe = "KS_FAKE_STEAM_BAD_PIPE";
// Comma-separated names of interface calls that answer false
// ("SetAchievement,StoreStats").
inline constexpr const char* kFakeSteamRefuse = "KS_FAKE_STEAM_REFUSE";
// The statistics and achievements the game's account knows, as
// "name=value,..." (an achievement's value 1 is done); others are refused.
inline constexpr const char* kFakeSteamStats = "KS_FAKE_STEAM_STATS";
inline constexpr const char* kFakeSteamAchievements = "KS_FAKE_STEAM_ACHIEVEMENTS";

// Distinct, so a swapped pair shows in the log.
inline constexpr int kFakeSteamPipe = 1;
inline constexpr int kFakeSteamUser = 2;
