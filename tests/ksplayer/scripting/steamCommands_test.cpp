// The Steam statistics and achievement commands with the fake Steam library
// and without any: what reaches Steam, in which order, and the neutral
// answers of a run without it.
#include "fakeSteamLink.h"
#include "playerCommandFixture.h"

namespace {

class SteamCommands : public TPlayerCommandTest {};

TEST_F(SteamCommands, WithTheSteamLibrary) {
  TFakeSteamLink steam;
  // Points the commands at the fake library. It is reset at the end because steam goes out of
  // scope.
  control.steam = &steam.Link();
  // The rows share the fake's state: the stat set to 3 reads back, and the reset brings it to 0.
  const std::vector<TCommandCall> calls = {
      {"return getProperty('steam_initialized')", "true"},
      {"return setSteamStat('kills', 3)", "true"},
      {"return getSteamStat('kills'), getSteamStat('deaths')", "3, -1"},
      {"return getSteamAchievement('WIN')", "false"},
      {"return setSteamAchievement('WIN'), getSteamAchievement('WIN')", "true, true"},
      {"return setSteamAchievement('WIN', {flags=1, clear=true}), getSteamAchievement('WIN')", "true, false"},
      {"return setSteamAchievement('LOSE')", "false"},
      {"return resetSteamStats(), resetSteamStats(true)", "true, true"},
      {"return getSteamStat('kills')", "0"},
  };
  for (const TCommandCall& call : calls) EXPECT_EQ(Eval(call.code), call.expected) << call.code;
  // The recorded calls also hold those made at start-up, so the check starts at the first SetStat.
  const std::vector<std::string> afterStartUp = steam.Calls();
  const auto first = std::find(afterStartUp.begin(), afterStartUp.end(), "SetStat kills 3");
  ASSERT_NE(first, afterStartUp.end());
  // Each stat change is stored at once with StoreStats.
  EXPECT_EQ(std::vector<std::string>(first, first + 2), (std::vector<std::string>{"SetStat kills 3", "StoreStats"}));
  EXPECT_EQ(steam.CallsStartingWith("ClearAchievement"), std::vector<std::string>{"ClearAchievement WIN"});
  // resetSteamStats() passes 0 and resetSteamStats(true) passes 1.
  EXPECT_EQ(steam.CallsStartingWith("ResetAllStats"),
            (std::vector<std::string>{"ResetAllStats 0", "ResetAllStats 1"}));
  control.steam = nullptr;
}

TEST_F(SteamCommands, RefusedCallsAnswerFalse) {
  // Only SetAchievement and StoreStats are refused. setSteamStat still answers false because its
  // StoreStats fails.
  TFakeSteamLink steam(TFakeSteamLink::TEnvironment{{kFakeSteamRefuse, "SetAchievement,StoreStats"}});
  control.steam = &steam.Link();
  EXPECT_EQ(Eval("return setSteamAchievement('WIN'), setSteamStat('kills', 1)"), "false, false");
  control.steam = nullptr;
}

TEST_F(SteamCommands, WithoutSteamEverythingIsNeutralAndQuiet) {
  TScratchDir empty;
  TLogCapture log;
  TSteamSDK noLibrary(empty.Path().string());
  // A link with no library in an empty directory and no link at all must give the same answers.
  for (TSteamSDK* link : {&noLibrary, static_cast<TSteamSDK*>(nullptr)}) {
    control.steam = link;
    EXPECT_EQ(Eval("return getSteamStat('kills'), setSteamStat('kills', 1), resetSteamStats(), "
                   "getSteamAchievement('WIN'), setSteamAchievement('WIN'), getProperty('steam_initialized')"),
              "-1, false, false, false, false, false");
  }
  // Neither case may log anything.
  EXPECT_TRUE(log.Records().empty());
  control.steam = nullptr;
}

}  // namespace
