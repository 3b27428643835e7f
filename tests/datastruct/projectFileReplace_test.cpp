// Replacing a saved project file: a write cut short keeps the old file (and
// its backup as it was), a complete one replaces it.
#include "datastruct/projectFileReplace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "testsupport/file_size_limit.h"
#include "testsupport/other_user.h"
#include "testsupport/scratch_dir.h"

// Runs right before each hard link or rename of this program, while set,
// with the name that the link or the rename is to take.
std::function<void(const char* to)> beforeLink;

extern "C" int link(const char* from, const char* to) noexcept {
  if (beforeLink) beforeLink(to);
  return static_cast<int>(::syscall(SYS_link, from, to));
}

extern "C" int linkat(int fromDirectory, const char* from, int toDirectory, const char* to, int flags) noexcept {
  if (beforeLink) beforeLink(to);
  return static_cast<int>(::syscall(SYS_linkat, fromDirectory, from, toDirectory, to, flags));
}

extern "C" int renameat2(int fromDirectory, const char* from, int toDirectory, const char* to,
                         unsigned flags) noexcept {
  if (beforeLink) beforeLink(to);
  return static_cast<int>(::syscall(SYS_renameat2, fromDirectory, from, toDirectory, to, flags));
}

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
// to is replaced and the link stays; the backup beside that file holds the
// old bytes, not a second link to the new ones, and none is made beside the
// link, whose directory may be another user's.
TEST(ProjectFileReplace, ALinkAsTheTargetIsFollowedAndItsBackupKeepsTheOldBytes) {
  const TScratchDir dir;
  const std::vector<uint8_t> old = TestBytes(300, 7), project = TestBytes(500, 8);
  std::filesystem::create_directory(dir / "kept");
  WriteBytes(dir / "kept" / "real.kpf", old);
  std::filesystem::create_symlink("kept/real.kpf", dir / "game.kpf");
  ASSERT_TRUE(WriteFileReplacing(dir / "game.kpf", project.data(), project.size(), true));
  EXPECT_EQ(std::filesystem::read_symlink(dir / "game.kpf"), "kept/real.kpf");
  EXPECT_EQ(ReadBytes(dir / "kept" / "real.kpf"), project);
  EXPECT_EQ(ReadBytes(dir / "kept" / "real.kpf.bak"), old);
  EXPECT_FALSE(std::filesystem::exists(dir / "game.kpf.bak"));
}

// Another user who takes the backup's name in a shared directory the
// moment it is free (a link to a file of root's elsewhere, or a file of
// their own) gets nothing written through it: the backup is not made, what
// they planted stays as it was, and the project is saved.
TEST(ProjectFileReplace, ANameThatTakesTheBackupsPlaceIsNeverWrittenThrough) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << "needs root to plant a name as another user";
  const TScratchDir dir;
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  std::filesystem::create_directory(dir / "shared");
  ASSERT_EQ(::chmod((dir / "shared").c_str(), 01777), 0);
  const std::vector<uint8_t> secret = {'r', 'o', 'o', 't'}, mine = {'m', 'i', 'n', 'e'}, project = TestBytes(500, 8);
  const auto target = dir / "shared" / "game.kpf", backup = dir / "shared" / "game.kpf.bak";
  for (const bool plantLink : {true, false}) {
    SCOPED_TRACE(plantLink ? "a link to root's file" : "a file of their own");
    WriteBytes(dir / "secret", secret);
    WriteBytes(target, TestBytes(300, 7));
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    bool planted = false;
    beforeLink = [&](const char* to) {
      if (planted || std::strcmp(std::filesystem::path(to).filename().c_str(), "game.kpf.bak") != 0) return;
      planted = true;
      if (plantLink) {
        std::filesystem::create_symlink(dir / "secret", backup);
      } else {
        WriteBytes(backup, mine);
        ::chmod(backup.c_str(), 0644);
      }
      ::lchown(backup.c_str(), kNobodyUid, kNoGroupGid);
    };
    EXPECT_TRUE(WriteFileReplacing(target, project.data(), project.size(), true));
    beforeLink = nullptr;
    EXPECT_EQ(ReadBytes(target), project);
    EXPECT_EQ(ReadBytes(dir / "secret"), secret);
    ASSERT_TRUE(planted) << "nothing took the backup's name";
    struct stat status {};
    ASSERT_EQ(::lstat(backup.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, kNobodyUid);
    EXPECT_EQ(S_ISLNK(status.st_mode), plantLink);
    if (!plantLink) EXPECT_EQ(ReadBytes(backup), mine);
    std::filesystem::remove(backup);
  }
}

}  // namespace
