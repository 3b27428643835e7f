/*
 * Tests how TStandardPaths builds per-user directories from HOME and the XDG variables, with the
 * company, game and fallback names turned into directory levels that stay inside the base. The
 * fixture saves HOME, XDG_DATA_HOME, XDG_CONFIG_HOME and TMPDIR, points the first three into a
 * scratch tree, and restores all four in TearDown. SetUseLocalDir and SetNames are static
 * settings, so SetUp resets them before each test. As the tests show, local mode answers under
 * XDG_DATA_HOME and roaming mode under XDG_CONFIG_HOME. The temporary directory is made once per
 * process, so its check runs in a death-test child.
 */
#include "baselib/standardpaths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testsupport/log_capture.h"
#include "testsupport/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Points the XDG directories and HOME into a fresh temporary tree.
class StandardPathsTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      // A variable that was unset is stored as nullopt, so TearDown unsets it instead of setting
      // it to an empty string.
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    Set("HOME", root_ / "home");
    Set("XDG_DATA_HOME", root_ / "data");
    Set("XDG_CONFIG_HOME", root_ / "config");
    // These settings are static and outlive a test, so each test starts from local mode and empty
    // names, whatever the test before it left.
    TStandardPaths::SetUseLocalDir(true);
    TStandardPaths::SetNames("", "", "");
  }
  // Other tests of this program use the real temporary directory and home;
  // the scratch tree goes with the fixture.
  void TearDown() override {
    // TMPDIR is restored too: SetUp never sets it, but PrivateTemporaryDirectory does.
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name, value->c_str(), 1);
      else
        ::unsetenv(name);
    }
  }

  static constexpr const char* kVariables[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "TMPDIR"};
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;

  static void Set(const char* name, const fs::path& value) { ::setenv(name, value.c_str(), 1); }
  // Plain concatenation keeps a trailing slash in rest, so Under("data", "Acme/Quest/") gives
  // "<root>/data/Acme/Quest/".
  std::string Under(const char* base, const std::string& rest) const { return (root_ / base).string() + "/" + rest; }

  TScratchDir root_;
};

TEST_F(StandardPathsTest, DirectoryLevelsFromTheNames) {
  struct Case {
    std::string company;
    std::string game;
    std::string fallback;
    std::string levels;
  };
  // Slashes and backslashes become "_" and control characters are dropped, so "../../etc" gives
  // ".._.._etc" and "Ac\nme\x7f" gives "Acme". A name that ends up empty, "." or ".." leaves out
  // its level. If both names go, the fixed studio level and the fallback are used, and a fallback
  // of ".." leaves only the studio level.
  const std::vector<Case> cases = {
      {"Acme", "Quest", "mygame", "Acme/Quest/"},
      {"", "Quest", "mygame", "Quest/"},
      {"Acme", "", "mygame", "Acme/"},
      {"", "", "mygame", "KestrovaneStudio/mygame/"},
      // Names from the game file never leave the base directory.
      {"../../etc", "Quest", "mygame", ".._.._etc/Quest/"},
      {"Acme", "..", "mygame", "Acme/"},
      {"..", ".", "mygame", "KestrovaneStudio/mygame/"},
      {"/abs/path", "a\\b", "mygame", "_abs_path/a_b/"},
      {"Ac\nme\x7f", "Qu\test", "mygame", "Acme/Quest/"},
      {"\n", "\t", "../up", "KestrovaneStudio/.._up/"},
      {"", "", "..", "KestrovaneStudio/"},
  };
  for (const auto& c : cases) {
    TStandardPaths::SetNames(c.company, c.game, c.fallback);
    const std::string dir = TStandardPaths().GetConfigDir();
    EXPECT_EQ(dir, Under("data", c.levels)) << c.company << " / " << c.game;
    EXPECT_TRUE(fs::is_directory(dir)) << dir;
    // weakly_canonical resolves any ".." still in the path, so the prefix match proves the
    // directory really lies under the data base, not just that its text starts there.
    EXPECT_EQ(fs::weakly_canonical(dir).string().rfind((root_ / "data").string(), 0), 0u) << dir;
  }
}

TEST_F(StandardPathsTest, RoamingBaseAndSavegames) {
  TStandardPaths::SetNames("Acme", "Quest", "mygame");
  // Roaming mode moves the base to XDG_CONFIG_HOME.
  TStandardPaths::SetUseLocalDir(false);
  EXPECT_EQ(TStandardPaths().GetLogFileDir(), Under("config", "Acme/Quest/"));
  const std::string savegames = TStandardPaths().GetSavegameDir();
  EXPECT_EQ(savegames, Under("config", "Acme/Quest/Savegames"));
  // The savegame path has no trailing slash and, unlike the config directory, is only computed.
  EXPECT_FALSE(fs::exists(savegames));  // not created here
}

TEST_F(StandardPathsTest, RelativeOrMissingXdgVariablesFallBackToHome) {
  TStandardPaths::SetNames("Acme", "Quest", "");
  ::setenv("XDG_DATA_HOME", "relative/dir", 1);
  // "relative/dir" is not absolute, so the base falls back to HOME/.local/share.
  EXPECT_EQ(TStandardPaths().GetConfigDir(), Under("home", ".local/share/Acme/Quest/"));
  ::unsetenv("XDG_CONFIG_HOME");
  TStandardPaths::SetUseLocalDir(false);
  // With XDG_CONFIG_HOME unset and roaming mode on, the base becomes HOME/.config, which the fresh
  // tree does not have yet.
  EXPECT_EQ(TStandardPaths().GetConfigDir(), Under("home", ".config/Acme/Quest/"));
  // A missing XDG base is created private to the user.
  EXPECT_EQ(fs::status(root_ / "home" / ".config").permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(StandardPathsTest, ExistingDirectoryIsQuiet) {
  TStandardPaths::SetNames("Acme", "Quest", "");
  // The first call creates the directory, so the captured second call meets an existing one.
  TStandardPaths().GetConfigDir();
  TLogCapture capture;
  EXPECT_EQ(TStandardPaths().GetConfigDir(), Under("data", "Acme/Quest/"));
  EXPECT_TRUE(capture.Records().empty());
}

TEST_F(StandardPathsTest, FailureIsLoggedAndTheDirectoryStillAnswered) {
  // A plain file stands where the base directory should be, so creating Acme/Quest under it must
  // fail.
  std::ofstream(root_ / "blocker") << "a file where a directory should be";
  Set("XDG_DATA_HOME", root_ / "blocker");
  TStandardPaths::SetNames("Acme", "Quest", "");
  TLogCapture capture;
  const std::string expected = (root_ / "blocker").string() + "/Acme/Quest/";
  EXPECT_EQ(TStandardPaths().GetConfigDir(), expected);
  EXPECT_TRUE(capture.Has(LOG_ERROR, "cannot create directory (" + expected + ") for config"));
  capture.Clear();
  EXPECT_EQ(TStandardPaths().GetLogFileDir(), expected);
  EXPECT_TRUE(capture.Has(LOG_ERROR, "cannot create directory (" + expected + ") for logfile"));
  // After Clear only the logfile error is left, and each message names the purpose it was asked
  // for.
  EXPECT_EQ(capture.Count(LOG_ERROR), 1u);
}

TEST_F(StandardPathsTest, PrivateTemporaryDirectory) {
  // The directory is made once per process, so check it in a fresh one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Set("TMPDIR", root_.Path());
  // The child checks that the directory is non-empty and under TMPDIR with the fixed prefix. It
  // also checks that the second call gives the same directory and that lstat sees a directory, not
  // a link, with mode 0700 and the current user as owner. The exit code carries the verdict.
  EXPECT_EXIT(
      {
        const std::string dir = TStandardPaths().GetTempDir();
        struct stat info {};
        const bool ok = !dir.empty() && dir.rfind((root_ / "ksplayer-").string(), 0) == 0 &&
                        TStandardPaths().GetTempDir() == dir &&  // one per run
                        ::lstat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
                        (info.st_mode & 0777) == 0700u && info.st_uid == ::getuid();
        if (!ok) std::fprintf(stderr, "bad temporary directory '%s'\n", dir.c_str());
        std::exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(MakeSafePathComponent, LongNamesAreCutAtACharacterBoundary) {
  std::string name(254, 'a');
  // A cut at byte 255 would keep only the first byte of the first two-byte character, so the
  // result backs off to 254.
  name += "\xC3\xA9\xC3\xA9";  // two-byte characters straddling byte 255
  const std::string safe = MakeSafePathComponent(name);
  EXPECT_EQ(safe.size(), 254u);
  EXPECT_EQ(MakeSafePathComponent("...").size(), 3u);  // only "." and ".." are special
  EXPECT_EQ(MakeSafePathComponent("Acme Games"), "Acme Games");
}

TEST(TStandardPathsData, ProgramDirectoryHoldsThisExecutable) {
  // The data directory is the one holding the running test binary, and it is given without the
  // trailing slash the config directories carry.
  const std::string dir = TStandardPaths().GetDataDir();
  EXPECT_TRUE(fs::exists(fs::path(dir) / "baselib_tests")) << dir;
  EXPECT_NE(dir.back(), '/');
}

}  // namespace
