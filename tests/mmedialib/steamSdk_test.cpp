// The Steam link, driven by a test program of its own (steam_probe) run as a
// child process from a directory of the test, beside a fake Steam library or
// without one. The fake logs every call into it, so the tests see the order
// of the start-up, the store after each write and the shutdown before the
// library goes away; the probe prints the link's answers and log records.
#include "mmedialib/steamSdk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "fakesteam/fakeSteamSettings.h"
#include "testsupport/log_capture.h"
#include "testsupport/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

using TEnvironment = std::vector<std::pair<std::string, std::string>>;
using TLines = std::vector<std::string>;

struct TProbeRun {
  int exitCode = -1;
  TLines answers;  // one per operation
  TLines log;      // "<level> <text>" per record of the program's log
  TLines calls;    // the fake library's call log
};

TLines ReadLines(const fs::path& path) {
  TLines lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TLines Join(std::initializer_list<TLines> parts) {
  TLines all;
  for (const TLines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The start-up of a link that reaches Steam, and the end of every run with a
// library that loaded.
const TLines kConnectCalls = {
    "SteamAPI_Init",
    "SteamClient",
    "SteamAPI_GetHSteamPipe",
    "SteamAPI_GetHSteamUser",
    "GetISteamUserStats 2 1 STEAMUSERSTATS_INTERFACE_VERSION011",
    "GetISteamRemoteStorage 2 1 STEAMREMOTESTORAGE_INTERFACE_VERSION012",
    "GetISteamFriends 2 1 SteamFriends014",
};
const TLines kCloseCalls = {"SteamAPI_Shutdown", "unloaded", "link deleted"};
const std::string kLoadedLine = "5 Loaded steam library.";

// Every operation once, and what each answers without Steam.
const TLines kAllOperations = {"initialized", "getstat", "kills",  "setstat",  "kills",
                               "3",           "getach",  "WIN",    "setach",   "WIN",
                               "clearach",    "WIN",     "reset",  "1",        "overlay",
                               "https://example.org",    "deletecloud",        "/tmp/savegame01.dat"};
const TLines kNeutralAnswers = {"0", "-1", "0", "0", "0", "0", "0", "0", "-"};

class SteamLink : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(GameDir());
    fs::create_directories(WorkDir());
    // A copy, not a link: the executable's directory is where its file is.
    fs::copy_file(STEAM_PROBE, Probe());
    fs::permissions(Probe(), fs::perms::owner_all);
  }

  fs::path GameDir() const { return scratch_ / "game"; }
  fs::path WorkDir() const { return scratch_ / "work"; }
  fs::path Probe() const { return GameDir() / "steam_probe"; }
  // The library's path as the running program sees its own directory.
  std::string LibraryPath() const { return (fs::canonical(GameDir()) / kSteamLibraryFileName).string(); }

  void PlaceLibrary(const fs::path& directory, const char* builtLibrary) const {
    fs::copy_file(builtLibrary, directory / kSteamLibraryFileName, fs::copy_options::overwrite_existing);
  }

  // Runs the probe in the work directory with the fake's settings (and
  // nothing else of the kind from the test's own environment).
  TProbeRun Run(const TLines& operations, const TEnvironment& environment = {}) const {
    const fs::path out = scratch_ / "stdout", err = scratch_ / "stderr", calls = scratch_ / "calls.log";
    fs::remove(calls);
    TEnvironment settings = {{kFakeSteamLog, calls.string()}};
    settings.insert(settings.end(), environment.begin(), environment.end());
    std::vector<std::string> words = {Probe().string()};
    words.insert(words.end(), operations.begin(), operations.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string workDir = WorkDir().string(), outPath = out.string(), errPath = err.string();

    const pid_t child = fork();
    if (child == 0) {
      const int outFile = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int errFile = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (outFile < 0 || errFile < 0 || chdir(workDir.c_str()) != 0) _exit(126);
      dup2(outFile, 1);
      dup2(errFile, 2);
      for (const char* variable : {kFakeSteamInitFails, kFakeSteamNullClient, kFakeSteamBadPipe, kFakeSteamRefuse,
                                   kFakeSteamStats, kFakeSteamAchievements})
        unsetenv(variable);
      for (const auto& [name, value] : settings) setenv(name.c_str(), value.c_str(), 1);
      execv(argv[0], argv.data());
      _exit(127);
    }
    TProbeRun run;
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.answers = ReadLines(out);
    run.log = ReadLines(err);
    run.calls = ReadLines(calls);
    return run;
  }

  TScratchDir scratch_;
};

TEST_F(SteamLink, ConnectsInOrderStoresAfterEveryWriteAndShutsDownBeforeUnloading) {
  PlaceLibrary(GameDir(), FAKE_STEAM_API);
  const TProbeRun run = Run({"initialized", "setstat", "kills", "3", "getstat", "kills"}, {{kFakeSteamStats, "kills=0"}});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.answers, TLines({"1", "1", "3"}));
  EXPECT_EQ(run.calls, Join({kConnectCalls, {"SetStat kills 3", "StoreStats", "GetStat kills"}, kCloseCalls}));
  EXPECT_EQ(run.log, TLines({kLoadedLine}));
}

TEST_F(SteamLink, OperationsAnswerWhatSteamAnswers) {
  struct Row {
    const char* what;
    TEnvironment environment;
    TLines operations;
    TLines answers;
    TLines calls;  // between the start-up and the shutdown
    TLines warnings;
  };
  const TEnvironment account = {{kFakeSteamStats, "kills=7"}, {kFakeSteamAchievements, "WIN=1,LOSE=0"}};
  auto with = [&](std::pair<std::string, std::string> setting) {
    TEnvironment environment = account;
    environment.push_back(std::move(setting));
    return environment;
  };
  const std::vector<Row> rows = {
      {"known statistic", account, {"getstat", "kills"}, {"7"}, {"GetStat kills"}, {}},
      {"unknown statistic", account, {"getstat", "deaths"}, {"-1"}, {"GetStat deaths"}, {}},
      {"statistic Steam refuses to set: nothing stored", account, {"setstat", "deaths", "1"}, {"0"},
       {"SetStat deaths 1"}, {}},
      {"refused store", with({kFakeSteamRefuse, "StoreStats"}), {"setstat", "kills", "3"}, {"0"},
       {"SetStat kills 3", "StoreStats"}, {}},
      {"achievement set", account, {"setach", "LOSE", "getach", "LOSE"}, {"1", "1"},
       {"SetAchievement LOSE", "StoreStats", "GetAchievement LOSE"}, {}},
      {"refused achievement: nothing stored", with({kFakeSteamRefuse, "SetAchievement"}),
       {"setach", "LOSE", "getach", "LOSE"}, {"0", "0"}, {"SetAchievement LOSE", "GetAchievement LOSE"}, {}},
      {"achievement cleared", account, {"clearach", "WIN", "getach", "WIN"}, {"1", "0"},
       {"ClearAchievement WIN", "StoreStats", "GetAchievement WIN"}, {}},
      {"unknown achievement", account, {"getach", "NONE"}, {"0"}, {"GetAchievement NONE"}, {}},
      {"reset keeps the achievements", account, {"reset", "0", "getstat", "kills", "getach", "WIN"}, {"1", "0", "1"},
       {"ResetAllStats 0", "StoreStats", "GetStat kills", "GetAchievement WIN"}, {}},
      {"reset with the achievements", account, {"reset", "1", "getach", "WIN"}, {"1", "0"},
       {"ResetAllStats 1", "StoreStats", "GetAchievement WIN"}, {}},
      {"refused reset", with({kFakeSteamRefuse, "ResetAllStats"}), {"reset", "1"}, {"0"}, {"ResetAllStats 1"}, {}},
      {"overlay page", account, {"overlay", "https://example.org/help"}, {"1"},
       {"ActivateGameOverlayToWebPage https://example.org/help 1"}, {}},
      {"cloud savegame deleted by its base name", account,
       {"deletecloud", "/home/player/.local/share/Co/Game/Savegames/savegame03.dat"}, {"-"},
       {"FileDelete savegame03.dat"}, {}},
      {"refused cloud delete", with({kFakeSteamRefuse, "FileDelete"}),
       {"deletecloud", "/home/player/Savegames/bookmark07.dat"}, {"-"}, {"FileDelete bookmark07.dat"},
       {"2 Delete savegame from steam cloud failed"}},
  };
  PlaceLibrary(GameDir(), FAKE_STEAM_API);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const TProbeRun run = Run(row.operations, row.environment);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.answers, row.answers);
    EXPECT_EQ(run.calls, Join({kConnectCalls, row.calls, kCloseCalls}));
    EXPECT_EQ(run.log, Join({{kLoadedLine}, row.warnings}));
  }
}

TEST_F(SteamLink, FailedStartUpLeavesTheGameWithoutSteam) {
  struct Row {
    const char* what;
    const char* library;  // null: a file that is no library
    TEnvironment environment;
    TLines calls;  // the fake's log without the probe's closing line
    TLines log;
  };
  const std::string path = LibraryPath();
  const std::vector<Row> rows = {
      {"initialisation fails", FAKE_STEAM_API, {{kFakeSteamInitFails, "1"}}, {"SteamAPI_Init", "SteamAPI_Shutdown",
       "unloaded"}, {kLoadedLine, "2 Failed to initialize Steam API."}},
      {"no client", FAKE_STEAM_API, {{kFakeSteamNullClient, "1"}},
       {"SteamAPI_Init", "SteamClient", "SteamAPI_Shutdown", "unloaded"}, {kLoadedLine, "5 Steam client not active."}},
      {"bad pipe", FAKE_STEAM_API, {{kFakeSteamBadPipe, "1"}},
       {"SteamAPI_Init", "SteamClient", "SteamAPI_GetHSteamPipe", "SteamAPI_GetHSteamUser", "SteamAPI_Shutdown",
        "unloaded"},
       {kLoadedLine, "5 Steam: No connection possible"}},
      {"library without SteamClient", FAKE_STEAM_API_NO_CLIENT, {}, {"SteamAPI_Init", "SteamAPI_Shutdown"},
       {kLoadedLine, "1 SteamClient not found in: " + path}},
      {"library without SteamAPI_Init: still shut down", FAKE_STEAM_API_NO_INIT, {}, {"SteamAPI_Shutdown"},
       {kLoadedLine, "1 SteamAPI_Init not found in: " + path}},
      {"not a library", nullptr, {}, {}, {"1 Unable to load dll: " + path}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.library)
      PlaceLibrary(GameDir(), row.library);
    else
      WriteBytes(GameDir() / kSteamLibraryFileName, TestBytes(4096));
    const TProbeRun run = Run(kAllOperations, row.environment);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.answers, kNeutralAnswers);
    EXPECT_EQ(run.calls, Join({row.calls, {"link deleted"}}));
    if (row.library) {
      EXPECT_EQ(run.log, row.log);
    } else {
      // The loader's own reason follows, in words of the system's loader.
      ASSERT_EQ(run.log.size(), 2u);
      EXPECT_EQ(run.log[0], row.log[0]);
      EXPECT_EQ(run.log[1].rfind("5 ", 0), 0u);
    }
  }
}

// Without a library beside the program, and with one only in the working
// directory and on the loader's search path: no Steam, and not a word of it.
TEST_F(SteamLink, WithoutTheLibraryBesideTheProgramNothingIsLoggedAndEveryAnswerIsNeutral) {
  struct Row {
    const char* what;
    bool libraryInWorkDir;
  };
  for (const Row& row : {Row{"no library", false}, Row{"library in the working directory", true}}) {
    SCOPED_TRACE(row.what);
    if (row.libraryInWorkDir) PlaceLibrary(WorkDir(), FAKE_STEAM_API);
    const TProbeRun run = Run(kAllOperations, {{"LD_LIBRARY_PATH", WorkDir().string()}});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.answers, kNeutralAnswers);
    EXPECT_EQ(run.log, TLines());
    EXPECT_EQ(run.calls, TLines({"link deleted"}));
  }
}

// The directory-taking link, for tests of the link's users inside their own
// process: each link loads the fake afresh and unloads it again.
TEST_F(SteamLink, LinkForADirectoryOfTheTestWorksInProcess) {
  PlaceLibrary(GameDir(), FAKE_STEAM_API);
  const fs::path calls = scratch_ / "calls.log";
  setenv(kFakeSteamLog, calls.c_str(), 1);
  setenv(kFakeSteamStats, "kills=7", 1);
  TLogCapture log;
  for (int link = 0; link < 2; ++link) {
    SCOPED_TRACE(link);
    fs::remove(calls);
    {
      TSteamSDK steam(fs::canonical(GameDir()).string());
      EXPECT_TRUE(steam.IsInitialized());
      EXPECT_EQ(steam.GetStat("kills"), 7);  // the account as the library read it at its start
      EXPECT_TRUE(steam.SetStat("kills", 9));
    }
    EXPECT_EQ(ReadLines(calls), Join({kConnectCalls, {"GetStat kills", "SetStat kills 9", "StoreStats"},
                                      {"SteamAPI_Shutdown", "unloaded"}}));
  }
  EXPECT_EQ(log.Count(LOG_ERROR) + log.Count(LOG_WARNING), 0u);
  unsetenv(kFakeSteamLog);
  unsetenv(kFakeSteamStats);
}

}  // namespace
