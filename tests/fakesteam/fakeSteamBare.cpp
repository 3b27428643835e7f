// A library that has only some of the Steam entry points, for the start-up
// failures of the Steam link: built once with SteamAPI_Init (then
// SteamClient is missing) and once without it.
#include "fakesteam/fakeSteamLog.h"

#define FAKE_STEAM_EXPORT extern "C" __attribute__((visibility("default")))

#ifdef FAKE_STEAM_WITH_INIT
FAKE_STEAM_EXPORT bool SteamAPI_Init() {
  FakeSteamLog("SteamAPI_Init");
  return true;
}
#endif

FAKE_STEAM_EXPORT void SteamAPI_Shutdown() { FakeSteamLog("SteamAPI_Shutdown"); }
