// The backup, NAME.bak: the file judged, at a name it may take, made only
// when the replacement took place.
#include "platform/replacingFile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "testsupport/directory_tree.h"
#include "testsupport/file_size_limit.h"
#include "testsupport/file_calls.h"
#include "testsupport/rename_calls.h"
#include "replacingSupport.h"

namespace {

// The file replaced is kept as a backup when asked: a hard link of the very
// file that was judged, made in the directory that the name led to. What
// holds the backup's name is judged as a target there would be: an earlier
// backup that the caller may replace goes; another user's file in a shared
// directory, a link or a directory stays, and the backup is not made while
// the replacement goes on: the file replaced stays at its temporary name.
// A replacement refused, or one of a free name, makes none. A file that
// takes the backup's free name right before the backup is put there stays:
// the backup never takes a name over a file it did not judge. Where the kernel links no descriptor for the caller
// (before 6.10, without CAP_DAC_READ_SEARCH), the name is linked and kept
// where it is the file judged.
TEST(ReplacingFile, TheBackupIsTheFileJudgedAtANameItMayTake) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << "needs root to give files to two users";
  enum class THeld { kNothing, kFile, kLink, kDirectory };
  enum class TLinkCall { kAsIs, kTakenBeforeTheBackupIsPut, kNoDescriptorLink };
  constexpr uid_t root = kRootUid, nobody = kNobodyUid;
  struct Row {
    const char* what;
    mode_t directoryMode;
    uid_t directoryOwner;
    bool targetThere;
    uid_t targetOwner;
    THeld held;
    uid_t heldOwner;
    TLinkCall linkCall;
    int answer;  // ReplaceWith's with a backup
  };
  const Row rows[] = {
      {"nothing at the backup's name", 0755, root, true, root, THeld::kNothing, root, TLinkCall::kAsIs, 0},
      {"an earlier backup", 0755, root, true, root, THeld::kFile, root, TLinkCall::kAsIs, 0},
      {"another user's file where a target would be replaced", 0777, root, true, root, THeld::kFile, nobody,
       TLinkCall::kAsIs, 0},
      {"another user's file in a sticky world-writable directory", 01777, root, true, root, THeld::kFile, nobody,
       TLinkCall::kAsIs, EACCES},
      {"another user's file in a sticky directory its group may write", 01770, root, true, root, THeld::kFile, nobody,
       TLinkCall::kAsIs, EACCES},
      {"the directory owner's file in a shared directory", 01777, nobody, true, root, THeld::kFile, nobody,
       TLinkCall::kAsIs, 0},
      {"the caller's link", 0755, root, true, root, THeld::kLink, root, TLinkCall::kAsIs, EEXIST},
      {"a directory", 0755, root, true, root, THeld::kDirectory, root, TLinkCall::kAsIs, EEXIST},
      {"a replacement refused", 01777, root, true, nobody, THeld::kFile, root, TLinkCall::kAsIs, EACCES},
      {"no file replaced", 0755, root, false, root, THeld::kNothing, root, TLinkCall::kAsIs, 0},
      {"another user's link takes the free name right before the backup is put there", 01777, root, true, root,
       THeld::kNothing, root, TLinkCall::kTakenBeforeTheBackupIsPut, EEXIST},
      {"a kernel that links no descriptor for the caller", 0755, root, true, root, THeld::kFile, root,
       TLinkCall::kNoDescriptorLink, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const TScratchDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    MakeFile(dir / "secret", "root only", root, root, 0600);
    const auto directory = dir / "d";
    std::filesystem::create_directory(directory);
    ASSERT_EQ(::chown(directory.c_str(), row.directoryOwner, GroupOf(row.directoryOwner)), 0);
    ASSERT_EQ(::chmod(directory.c_str(), row.directoryMode), 0);
    const auto file = directory / "file", backup = directory / "file.bak";
    if (row.targetThere) MakeFile(file, "old", row.targetOwner, GroupOf(row.targetOwner), 0640);
    if (row.held == THeld::kFile) MakeFile(backup, "held", row.heldOwner, GroupOf(row.heldOwner), 0644);
    if (row.held == THeld::kLink) std::filesystem::create_symlink("../secret", backup);
    if (row.held == THeld::kDirectory) std::filesystem::create_directory(backup);
    struct stat old {};
    ::stat(file.c_str(), &old);
    auto before = DirectoryTree(dir.Path());
    // The old file is linked at a temporary name first, the backup's name
    // taken by that link only once the file is replaced.
    TFileCalls::beforeLink = [&](const char* to, int flags) {
      const bool backupLink = std::strncmp(to, ".file.", 6) == 0;
      return row.linkCall == TLinkCall::kNoDescriptorLink && backupLink && (flags & AT_EMPTY_PATH) != 0 ? ENOENT : 0;
    };
    TRenameCalls::before = [&](const char* to) {
      if (row.linkCall != TLinkCall::kTakenBeforeTheBackupIsPut || std::strcmp(to, "file.bak") != 0 ||
          std::filesystem::is_symlink(backup))
        return;
      std::filesystem::create_symlink("../secret", backup);
      ::lchown(backup.c_str(), nobody, GroupOf(nobody));
      before["d/file.bak"] = "link -> ../secret";
    };
    const int answer = ReplaceWith(file.string(), "new", true);
    TFileCalls::beforeLink = nullptr;
    TRenameCalls::before = nullptr;
    EXPECT_EQ(answer, row.answer) << std::strerror(answer);
    const bool replaced = row.answer == 0 || row.answer == EEXIST || (row.answer == EACCES && row.targetOwner == root);
    EXPECT_EQ(Text(dir / "secret"), "root only");
    auto expected = before;
    // A new file has what the umask leaves of 0666.
    if (replaced) expected["d/file"] = row.targetThere ? FileTreeEntry(0640, "new") : DirectoryTree(dir.Path())["d/file"];
    if (!row.targetThere) {
      EXPECT_EQ(Text(file), "new");
    }
    if (replaced && row.answer == 0 && row.targetThere) expected["d/file.bak"] = FileTreeEntry(0640, "old");
    // Where the backup could not take its name, the file replaced stays at
    // its temporary name (the rule's second: the new file had the first).
    if (replaced && row.answer != 0 && row.targetThere) expected["d/.file.1.tmp"] = FileTreeEntry(0640, "old");
    EXPECT_EQ(DirectoryTree(dir.Path()), expected);
    struct stat kept {};
    if (replaced && row.answer == 0 && row.targetThere) {
      ASSERT_EQ(::lstat(backup.c_str(), &kept), 0);
      EXPECT_EQ(kept.st_ino, old.st_ino) << "the backup is not the file replaced";
    }
    if (row.held == THeld::kFile && ::lstat(backup.c_str(), &kept) == 0 && row.answer != 0) {
      EXPECT_EQ(kept.st_uid, row.heldOwner);
    }
  }
}

// The caller's own other process may remove the file being replaced, or
// replace it with a save of its own, while the backup is linked: the save
// looks at the name again and replaces what holds it then. Its backup's
// answer tells of that file: none needed where the name fell free.
TEST(ReplacingFile, TheBackupsAnswerTellsOfTheFileThatWasReplaced) {
  struct Row {
    const char* what;
    const char* other;  // what another save put at the name, or null where it removed the file
  };
  const Row rows[] = {
      {"the file removed", nullptr},
      {"another save's file put at the name", "another save's"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const TScratchDir dir;
    const auto file = dir / "file", backup = dir / "file.bak";
    std::ofstream(file) << "old";
    bool changed = false;
    TFileCalls::beforeLink = [&](const char* to, int flags) {
      if (changed || std::strncmp(to, ".file.", 6) != 0 || (flags & AT_EMPTY_PATH) == 0) return 0;
      changed = true;
      std::filesystem::remove(file);
      if (row.other != nullptr) std::ofstream(file) << row.other;
      return 0;
    };
    const int answer = ReplaceWith(file.string(), "new", true);
    TFileCalls::beforeLink = nullptr;
    ASSERT_TRUE(changed) << "the old file was not linked as the backup";
    EXPECT_EQ(answer, 0) << std::strerror(answer);
    EXPECT_EQ(Text(file), "new");
    if (row.other != nullptr) {
      EXPECT_EQ(Text(backup), row.other);
    }
    EXPECT_EQ(std::filesystem::exists(backup), row.other != nullptr);
  }
}

// In a shared directory of another user's, its owner may remove the
// caller's file while it is being replaced, or move it aside (it keeps its
// data and its other name, so the backup's link by its descriptor finds
// nothing amiss), and a third user may then take the name with a file of
// their own. The name is looked at again once the backup is linked: the
// file planted there is never replaced, and the earlier backup stays. (In
// the instant between that look and the rename no call can keep the name
// from changing.)
TEST(ReplacingFile, AnotherUsersFileFoundAtTheNameWhileTheBackupIsLinkedIsNotReplaced) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << "needs root to give files to several users";
  for (const bool moved : {true, false}) {
    SCOPED_TRACE(moved ? "the target moved aside" : "the target removed");
    const TScratchDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const auto directory = dir / "shared";
    std::filesystem::create_directory(directory);
    ASSERT_EQ(::chown(directory.c_str(), kNobodyUid, kNoGroupGid), 0);
    ASSERT_EQ(::chmod(directory.c_str(), 01777), 0);
    const auto file = directory / "file";
    MakeFile(file, "old", kRootUid, kRootGid, 0644);
    MakeFile(directory / "file.bak", "earlier", kRootUid, kRootGid, 0644);
    bool planted = false;
    TFileCalls::beforeLink = [&](const char* to, int flags) {
      if (planted || std::strncmp(to, ".file.", 6) != 0 || (flags & AT_EMPTY_PATH) == 0) return 0;
      planted = true;
      // The directory's owner, then the stranger.
      if (moved) {
        std::filesystem::rename(file, directory / "moved");
      } else {
        std::filesystem::remove(file);
      }
      MakeFile(file, "planted", kStranger.uid, kStranger.gid, 0644);
      return 0;
    };
    const int answer = ReplaceWith(file.string(), "new", true);
    TFileCalls::beforeLink = nullptr;
    ASSERT_TRUE(planted) << "the old file was not linked as the backup";
    struct stat after {};
    ASSERT_EQ(::lstat(file.c_str(), &after), 0);
    EXPECT_NE(answer, 0);
    EXPECT_EQ(after.st_uid, kStranger.uid) << "another user's file in a shared directory was replaced";
    EXPECT_EQ(Text(file), "planted");
    EXPECT_EQ(Text(directory / "file.bak"), "earlier");
  }
}

// A replacement that the kernel refuses at its rename (a user who may not
// rename over the directory owner's file in a sticky directory; a target
// that is immutable or append-only; a file mounted at the target's name,
// which cannot be linked across the mount either) replaces nothing: it
// makes no backup, and the earlier backup stays as it was.
TEST(ReplacingFile, ARenameThatTheKernelRefusesMakesNoBackup) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << "needs root to give files to two users and to set their flags";
  struct Row {
    const char* what;
    uid_t caller;
    mode_t directoryMode;
    int targetFlags;
    bool mounted;  // a file from elsewhere mounted at the target's name
  };
  const Row rows[] = {
      {"a user, the directory owner's file in a sticky directory", kNobodyUid, 01777, 0, false},
      {"root, an immutable target", kRootUid, 0755, FS_IMMUTABLE_FL, false},
      {"root, an append-only target", kRootUid, 0755, FS_APPEND_FL, false},
      {"root, a file mounted at the target's name", kRootUid, 0755, 0, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const TScratchDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const auto directory = dir / "d";
    std::filesystem::create_directory(directory);
    ASSERT_EQ(::chmod(directory.c_str(), row.directoryMode), 0);
    const auto file = directory / "file", backup = directory / "file.bak";
    MakeFile(file, "old", kRootUid, kRootGid, 0666);
    MakeFile(backup, "earlier", row.caller, GroupOf(row.caller), 0644);
    const auto setFlags = [&](int flags) {
      const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
      const bool set = fd >= 0 && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
      if (fd >= 0) ::close(fd);
      return set;
    };
    if (row.targetFlags != 0 && !setFlags(row.targetFlags)) continue;  // a file system without such flags
    if (row.mounted) MakeFile(dir / "elsewhere", "old", kRootUid, kRootGid, 0666);
    const auto before = DirectoryTree(dir.Path());
    const auto replace = [&] {
      return RunAsUser(row.caller, GroupOf(row.caller), [&] { return ReplaceWith(file.string(), "new", true); });
    };
    const int answer = !row.mounted ? replace() : RunWithoutProc([] {}, [&] {
      if (::mount((dir / "elsewhere").c_str(), file.c_str(), nullptr, MS_BIND, nullptr) != 0) return kNoMountNamespace;
      return replace();
    });
    if (answer == kNoMountNamespace) continue;  // no mount namespace of its own here
    if (row.targetFlags != 0) setFlags(0);
    EXPECT_NE(answer, 0);
    EXPECT_EQ(Text(file), "old");
    EXPECT_EQ(DirectoryTree(dir.Path()), before) << "the backups changed for a replacement that did not take place";
  }
}

// Another process's lock on the file replaced, shared or exclusive, held by
// another user who may read it, does not keep the backup from being made:
// where the backup's own lock cannot be had beside it, the backup is a copy.
TEST(ReplacingFile, AnotherProcesssLockOnTheOldFileDoesNotKeepTheBackupFromBeingMade) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << "needs root to hold a lock as another user";
  for (const int lock : {LOCK_SH, LOCK_EX}) {
    SCOPED_TRACE(lock == LOCK_SH ? "a shared lock" : "an exclusive lock");
    const TScratchDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const auto file = dir / "file";
    MakeFile(file, "old", kRootUid, kRootGid, 0644);
    MakeFile(dir / "file.bak", "earlier", kRootUid, kRootGid, 0644);
    int locked[2], done[2];
    ASSERT_EQ(::pipe(locked), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
      char byte = '-';
      if (::setresgid(kNoGroupGid, kNoGroupGid, kNoGroupGid) == 0 &&
          ::setresuid(kNobodyUid, kNobodyUid, kNobodyUid) == 0) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0 && ::flock(fd, lock | LOCK_NB) == 0) byte = 'l';
      }
      (void)!::write(locked[1], &byte, 1);
      (void)!::read(done[0], &byte, 1);
      ::_exit(0);
    }
    char byte = '-';
    (void)!::read(locked[0], &byte, 1);
    const int answer = byte == 'l' ? ReplaceWith(file.string(), "new", true) : -1;
    (void)!::write(done[1], "x", 1);
    ::waitpid(holder, nullptr, 0);
    for (const int fd : {locked[0], locked[1], done[0], done[1]}) ::close(fd);
    ASSERT_EQ(byte, 'l') << "the other user could not lock the file";
    EXPECT_EQ(answer, 0) << std::strerror(answer);
    EXPECT_EQ(Text(file), "new");
    EXPECT_EQ(Text(dir / "file.bak"), "old");
    EXPECT_EQ(DirectoryNames(dir.Path()), (std::vector<std::string>{"file", "file.bak"}));
  }
}

// Where the file system has no hard links (a link answers EPERM as FAT
// does, EOPNOTSUPP as many FUSE file systems do, ENOSYS from a kernel or a
// filter that does not know the call), the backup is a copy of the file
// judged with its owner, group and permission, put at the backup's name as
// the link would be: over an earlier backup, or at a free name also where
// the rename that keeps a name free is not known either (the name is then
// claimed first).
TEST(ReplacingFile, WithoutHardLinksTheBackupIsACopyOfTheFileJudged) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << "needs root to give the old file another owner";
  for (const int linkRefusal : {EPERM, EOPNOTSUPP, ENOSYS})
  for (const int renameRefusal : {0, EINVAL})
  for (const bool earlier : {true, false}) {
    SCOPED_TRACE(testing::Message() << "a link answers " << std::strerror(linkRefusal)
                                    << (renameRefusal != 0 ? ", no rename that keeps a name free" : "")
                                    << (earlier ? ", an earlier backup" : ", no earlier backup"));
    const TScratchDir dir;
    const auto file = dir / "file", backup = dir / "file.bak";
    MakeFile(file, "old", kOwner.uid, kFileGroup, 0640);
    if (earlier) MakeFile(backup, "earlier", kRootUid, kRootGid, 0644);
    TFileCalls::beforeLink = [&](const char*, int) { return linkRefusal; };
    TRenameCalls::renameat2Refusal = renameRefusal;
    const int answer = ReplaceWith(file.string(), "new", true);
    TFileCalls::beforeLink = nullptr;
    TRenameCalls::renameat2Refusal = 0;
    EXPECT_EQ(answer, 0) << std::strerror(answer);
    EXPECT_EQ(Text(file), "new");
    EXPECT_EQ(Text(backup), "old");
    EXPECT_EQ(AccessOf(backup), (TFileAccess{kOwner.uid, kFileGroup, 0640, ""}));
    EXPECT_EQ(DirectoryNames(dir.Path()), (std::vector<std::string>{"file", "file.bak"}));
  }
}

}  // namespace
