// steam_probe: a test program that uses the Steam link as the player does.
// It makes one TSteamSDK at start, runs the operations named on its command
// line, prints one answer per operation on standard output and every log
// record as "<level> <text>" on standard error, then deletes the link and
// notes that in the fake library's call log, so the log shows what the
// link's destructor did. Tests copy it into a directory of their own,
// beside the library under test or without one.
//
// Operations: initialized | getstat NAME | setstat NAME VALUE | getach NAME |
// setach NAME | clearach NAME | reset 0|1 | overlay URL | deletecloud PATH
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "baselib/log.h"
#include "fakesteam/fakeSteamLog.h"
#include "mmedialib/steamSdk.h"

namespace {

class TPlainLogTarget : public TLogTarget {
 public:
  void Write(const TLogRecord& record) override { std::fprintf(stderr, "%d %s\n", record.level, record.text.c_str()); }
};

// Runs the operation at argv[at]; answers the number of words it took, 0 for
// an unknown operation or missing arguments.
int RunOperation(TSteamSDK& steam, int argc, char** argv, int at) {
  const std::string operation = argv[at];
  const bool hasOne = at + 1 < argc, hasTwo = at + 2 < argc;
  auto answer = [](long value) { std::printf("%ld\n", value); };
  if (operation == "initialized") return answer(steam.IsInitialized()), 1;
  if (operation == "getstat" && hasOne) return answer(steam.GetStat(argv[at + 1])), 2;
  if (operation == "setstat" && hasTwo) return answer(steam.SetStat(argv[at + 1], std::atoi(argv[at + 2]))), 3;
  if (operation == "getach" && hasOne) return answer(steam.GetAchievement(argv[at + 1])), 2;
  if (operation == "setach" && hasOne) return answer(steam.SetAchievement(argv[at + 1])), 2;
  if (operation == "clearach" && hasOne) return answer(steam.ClearAchievement(argv[at + 1])), 2;
  if (operation == "reset" && hasOne) return answer(steam.ResetAllStats(std::atoi(argv[at + 1]) != 0)), 2;
  if (operation == "overlay" && hasOne) return answer(steam.ActivateOverlayWebPage(argv[at + 1])), 2;
  if (operation == "deletecloud" && hasOne) {
    steam.DeleteSteamCloudSavegame(argv[at + 1]);
    std::printf("-\n");
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Log::SetTarget(std::make_unique<TPlainLogTarget>());
  auto steam = std::make_unique<TSteamSDK>();
  for (int at = 1; at < argc;) {
    const int taken = RunOperation(*steam, argc, argv, at);
    if (taken == 0) {
      std::fprintf(stderr, "steam_probe: bad operation %s\n", argv[at]);
      return 2;
    }
    at += taken;
  }
  steam.reset();
  FakeSteamLog("link deleted");
  Log::SetTarget(nullptr);
  return 0;
}
