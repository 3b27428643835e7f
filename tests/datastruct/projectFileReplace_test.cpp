// Replacing a saved project file: a write cut short keeps the old file (and
// its backup as it was), a complete one replaces it.
#include "datastruct/projectFileReplace.h"

#include <gtest/gtest.h>

#include "testsupport/file_size_limit.h"
#include "testsupport/scratch_dir.h"

namespace {

TEST(ProjectFileReplace, AWriteCutShortNeverReplacesTheOldFile) {
  const TScratchDir dir;
  const std::vector<uint8_t> project = TestBytes(10000, 5);
  for (const bool keepBackup : {false, true}) {
    SCOPED_TRACE(keepBackup ? "with backup" : "without backup");
    const auto target = dir / (keepBackup ? "backed.kpf" : "plain.kpf");
    ExpectCutWritesKeepTheOldFile(target, TestBytes(700, 6), [&] {
      return WriteFileReplacing(target, project.data(), project.size(), keepBackup);
    });
  }
}

// A link as the target (a saved project kept elsewhere): the file it leads
// to is replaced and the link stays; the backup beside the link holds the
// old bytes, not a second link to the new ones.
TEST(ProjectFileReplace, ALinkAsTheTargetIsFollowedAndItsBackupKeepsTheOldBytes) {
  const TScratchDir dir;
  const std::vector<uint8_t> old = TestBytes(300, 7), project = TestBytes(500, 8);
  std::filesystem::create_directory(dir / "kept");
  WriteBytes(dir / "kept" / "real.kpf", old);
  std::filesystem::create_symlink("kept/real.kpf", dir / "game.kpf");
  ASSERT_TRUE(WriteFileReplacing(dir / "game.kpf", project.data(), project.size(), true));
  EXPECT_EQ(std::filesystem::read_symlink(dir / "game.kpf"), "kept/real.kpf");
  EXPECT_EQ(ReadBytes(dir / "kept" / "real.kpf"), project);
  EXPECT_EQ(ReadBytes(dir / "game.kpf.bak"), old);
}

}  // namespace
