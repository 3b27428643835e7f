// The game file a savegame names: reduced to a bare name and looked up in
// the program directory only; missing files and files that are no game are
// refused.
#include "ksplayer/savegames/savegameGameFile.h"

#include <gtest/gtest.h>

#include <fstream>

#include "baselib/composedfile.h"
#include "baselib/containerPasswords.h"
#include "baselib/membuf.h"
#include "testsupport/log_capture.h"
#include "testsupport/scratch_dir.h"

namespace {

TEST(SavegameGameFile, StoredPathsBecomeBareNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Games\\Garden\\demo.kes", "demo.kes"}, {"/usr/games/demo.kes", "demo.kes"},
      {"demo.kes", "demo.kes"},                  {"../../etc/passwd", "passwd"},
      {"..\\..\\x.kes", "x.kes"},                {"..", ""},
      {"games/..", ""},                          {"games/", ""},
      {"", ""},
  };
  for (const auto& [stored, bare] : cases) EXPECT_EQ(BareGameFileName(stored), bare) << stored;
}

// Fixture: a program directory holding one real game, plus a real game one level above it and
// files that are not games; `Check` treats programDir/demo.kes as the running game, which is never
// written.
class SavegameGameCheck : public ::testing::Test {
 protected:
  SavegameGameCheck() {
    std::filesystem::create_directories(programDir);
    WriteGame(programDir / "episode2.kes");
    // This file is a valid game, but it lies outside the program directory; the refused-case test
    // expects "../outside.kes" to be turned down.
    WriteGame(dir.Path() / "outside.kes");
    std::ofstream(programDir / "config.ini") << "File = demo.kes\n";
    // This file has a game extension but holds no container, so it should fail to open rather than
    // be judged not a game.
    std::ofstream(programDir / "broken.kes") << "no container";
    std::ofstream(programDir / "editor.kpf") << "<KestrovaneAdventure/>";
  }
  // Writes a container whose single buffer, game.kpx, holds the four bytes "KBIN", sealed with the
  // game-data password.
  static void WriteGame(const std::filesystem::path& file) {
    TMemoryBuffer project;
    project.Append("KBIN", 4);
    TComposedFile container;
    container.Reset(-1, 0, true);
    std::string name;
    container.AddBuffer(project, "game.kpx", name, 0);
    ASSERT_TRUE(container.WriteToDisk(file, TContainerPasswords::GameData()));
  }
  TSavegameGame Check(const std::string& stored, std::string& message) {
    return CheckSavegameGameFile(programDir / "savegame01.dat", stored, programDir / "demo.kes", programDir, other,
                                 message);
  }

  TScratchDir dir;
  std::filesystem::path programDir = dir.Path() / "program";
  // Output of `Check`: the path of the other game found; each refused case expects it to stay
  // empty.
  std::filesystem::path other;
};

TEST_F(SavegameGameCheck, TheRunningGameOrAnotherGameOfTheProgramDirectory) {
  std::string message;
  EXPECT_EQ(Check("", message), TSavegameGame::eRunningGame);
  // Only the bare name counts, so "demo.kes" from a foreign Windows path matches the running game.
  EXPECT_EQ(Check("C:\\Games\\demo.kes", message), TSavegameGame::eRunningGame);
  // The directory part is dropped, and episode2.kes is then found in the program directory.
  EXPECT_EQ(Check("/somewhere/else/episode2.kes", message), TSavegameGame::eOtherGame);
  EXPECT_EQ(other, programDir / "episode2.kes");
  EXPECT_EQ(Check("editor.kpf", message), TSavegameGame::eOtherGame);
  EXPECT_TRUE(message.empty());
}

TEST_F(SavegameGameCheck, MissingFilesAndFilesThatAreNoGameAreRefused) {
  struct TCase {
    const char* stored;
    const char* why;
  };
  const TCase cases[] = {
      {"../outside.kes", "which is neither beside the running game nor in the program directory"},
      {"missing.kes", "which is neither beside the running game nor in the program directory"},
      {"config.ini", "which is not a game file"},
      {"broken.kes", "which does not open as a game file"},
  };
  for (const TCase& c : cases) {
    TLogCapture log;
    std::string message;
    EXPECT_EQ(Check(c.stored, message), TSavegameGame::eRefused) << c.stored;
    EXPECT_NE(message.find(c.why), std::string::npos) << message;
    // The savegame's own path must appear in single quotes in the message.
    EXPECT_NE(message.find("'" + (programDir / "savegame01.dat").string() + "'"), std::string::npos) << message;
    EXPECT_TRUE(log.HasError(message)) << c.stored;
    EXPECT_TRUE(other.empty());
  }
}

}  // namespace
