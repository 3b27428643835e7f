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
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/replacing/abandonedTemporaries.h"
#include "platform/userNamespaceIds.h"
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
// the backup never takes a name over a file it did not judge. The same
// holds where the file system cannot exchange names (EINVAL), or a
// sandbox's filter refuses the call (EPERM), and the file replaced is
// linked first; where the kernel links no descriptor for the caller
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
  for (const int exchangeRefusal : {0, EINVAL, EPERM})
  for (const Row& row : rows) {
    const bool exchange = exchangeRefusal == 0;
    if (exchange && row.linkCall == TLinkCall::kNoDescriptorLink) continue;
    SCOPED_TRACE(testing::Message() << row.what << (exchange ? "" : ", an exchange of names answers ")
                                    << (exchange ? "" : std::strerror(exchangeRefusal)));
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
    TRenameCalls::exchangeRefusal = exchangeRefusal;
    const int answer = ReplaceWith(file.string(), "new", true);
    TFileCalls::beforeLink = nullptr;
    TRenameCalls::before = nullptr;
    TRenameCalls::exchangeRefusal = 0;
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
    // its temporary name: the new file's, which the exchange gave it, else
    // the rule's second, which its link took.
    if (replaced && row.answer != 0 && row.targetThere)
      expected[exchange ? "d/.file.0.tmp" : "d/.file.1.tmp"] = FileTreeEntry(0640, "old");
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
// replace it with a save of its own, right before the new file takes the
// name (where the file system exchanges names), or while the backup is
// linked (where it cannot): the save looks at the name again and replaces
// what holds it then. Its backup's answer tells of that file: none needed
// where the name fell free.
TEST(ReplacingFile, TheBackupsAnswerTellsOfTheFileThatWasReplaced) {
  struct Row {
    const char* what;
    const char* other;  // what another save put at the name, or null where it removed the file
  };
  const Row rows[] = {
      {"the file removed", nullptr},
      {"another save's file put at the name", "another save's"},
  };
  for (const bool exchange : {true, false})
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.what << (exchange ? " before the exchange" : " while the backup is linked"));
    const TScratchDir dir;
    const auto file = dir / "file", backup = dir / "file.bak";
    std::ofstream(file) << "old";
    bool changed = false;
    const auto change = [&] {
      changed = true;
      std::filesystem::remove(file);
      if (row.other != nullptr) std::ofstream(file) << row.other;
    };
    TFileCalls::beforeLink = [&](const char* to, int flags) {
      if (!exchange && !changed && std::strncmp(to, ".file.", 6) == 0 && (flags & AT_EMPTY_PATH) != 0) change();
      return 0;
    };
    TRenameCalls::before = [&](const char* to) {
      if (exchange && !changed && std::strcmp(to, "file") == 0) change();
    };
    if (!exchange) TRenameCalls::exchangeRefusal = EINVAL;
    const int answer = ReplaceWith(file.string(), "new", true);
    TFileCalls::beforeLink = nullptr;
    TRenameCalls::before = nullptr;
    TRenameCalls::exchangeRefusal = 0;
    ASSERT_TRUE(changed) << "the save never came to the moment";
    EXPECT_EQ(answer, 0) << std::strerror(answer);
    EXPECT_EQ(Text(file), "new");
    if (row.other != nullptr) {
      EXPECT_EQ(Text(backup), row.other);
    }
    EXPECT_EQ(std::filesystem::exists(backup), row.other != nullptr);
  }
}

// Two saves of one target at once, each keeping a backup (two processes of
// the caller's; here the other save runs whole at a moment of this one):
// the target holds the later save's file and the backup the file that it
// replaced, the earlier save's, whichever moment the other save came in.
// Right before this save's new file takes the name, the other save's file
// that took it meanwhile goes back (where names cannot be exchanged no call
// keeps the rename from replacing it); right after, or right before this
// save's backup takes its name, the later save's backup of this save's
// file stays, and the older file that this save replaced goes.
TEST(ReplacingFile, TwoSavesOfOneTargetAtOnceKeepTheFileThatTheLaterOneReplaced) {
  enum class TMoment { kRightBeforeTheRename, kRightAfterTheRename, kRightBeforeTheBackupsRename };
  struct Row {
    const char* what;
    TMoment moment;
    bool exchange;
  };
  const Row rows[] = {
      {"right before this save's new file takes the name", TMoment::kRightBeforeTheRename, true},
      {"right after this save's new file took the name", TMoment::kRightAfterTheRename, true},
      {"right after, names cannot be exchanged", TMoment::kRightAfterTheRename, false},
      {"right before this save's backup takes its name", TMoment::kRightBeforeTheBackupsRename, true},
  };
  for (const bool earlier : {true, false})
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "the other save " << row.what
                                    << (earlier ? ", an earlier backup there" : ", no earlier backup"));
    const TScratchDir dir;
    const auto file = dir / "file", backup = dir / "file.bak";
    std::ofstream(file) << "first";
    if (earlier) std::ofstream(backup) << "earlier";
    bool ran = false;
    int others = -1;
    const auto runTheOther = [&] {
      ran = true;
      others = ReplaceWith(file.string(), "the other save's", true);
    };
    std::string renamedTo;
    TRenameCalls::before = [&](const char* to) {
      renamedTo = to;
      if (ran) return;
      if ((row.moment == TMoment::kRightBeforeTheRename && renamedTo == "file") ||
          (row.moment == TMoment::kRightBeforeTheBackupsRename && renamedTo == "file.bak"))
        runTheOther();
    };
    TRenameCalls::after = [&](int result) {
      if (!ran && result == 0 && row.moment == TMoment::kRightAfterTheRename && renamedTo == "file") runTheOther();
    };
    if (!row.exchange) TRenameCalls::exchangeRefusal = EINVAL;
    const int answer = ReplaceWith(file.string(), "this save's", true);
    TRenameCalls::before = nullptr;
    TRenameCalls::after = nullptr;
    TRenameCalls::exchangeRefusal = 0;
    ASSERT_TRUE(ran) << "the save never came to the moment";
    EXPECT_EQ(answer, 0) << std::strerror(answer);
    EXPECT_EQ(others, 0) << std::strerror(others);
    const bool thisIsLater = row.moment == TMoment::kRightBeforeTheRename;
    EXPECT_EQ(Text(file), thisIsLater ? "this save's" : "the other save's");
    EXPECT_EQ(Text(backup), thisIsLater ? "the other save's" : "this save's") << "the file replaced last is lost";
    EXPECT_EQ(DirectoryNames(dir.Path()), (std::vector<std::string>{"file", "file.bak"}));
  }
}

// In a shared directory of another user's, its owner may remove the
// caller's file while it is being replaced, or move it aside (it keeps its
// data and its other name, so the backup's link by its descriptor finds
// nothing amiss), and a third user may then take the name with a file of
// their own, right before the new file takes the name. Where the file
// system exchanges names, the file planted there goes back to it; where it
// cannot, the name is looked at again once the backup is linked. Either
// way the file planted is never replaced, and the earlier backup stays.
// (Without the exchange, no call keeps the name from changing in the
// instant between that look and the rename.)
TEST(ReplacingFile, AnotherUsersFileFoundAtTheNameRightBeforeTheRenameIsNotReplaced) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << "needs root to give files to several users";
  for (const bool exchange : {true, false})
  for (const bool moved : {true, false}) {
    SCOPED_TRACE(testing::Message() << (moved ? "the target moved aside" : "the target removed")
                                    << (exchange ? " before the exchange" : " while the backup is linked"));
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
    const auto plant = [&] {
      planted = true;
      // The directory's owner, then the stranger.
      if (moved) {
        std::filesystem::rename(file, directory / "moved");
      } else {
        std::filesystem::remove(file);
      }
      MakeFile(file, "planted", kStranger.uid, kStranger.gid, 0644);
    };
    TFileCalls::beforeLink = [&](const char* to, int flags) {
      if (!exchange && !planted && std::strncmp(to, ".file.", 6) == 0 && (flags & AT_EMPTY_PATH) != 0) plant();
      return 0;
    };
    TRenameCalls::before = [&](const char* to) {
      if (exchange && !planted && std::strcmp(to, "file") == 0) plant();
    };
    if (!exchange) TRenameCalls::exchangeRefusal = EINVAL;
    const int answer = ReplaceWith(file.string(), "new", true);
    TFileCalls::beforeLink = nullptr;
    TRenameCalls::before = nullptr;
    TRenameCalls::exchangeRefusal = 0;
    ASSERT_TRUE(planted) << "the save never came to the moment";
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
// where the backup's own lock cannot be had beside it, the backup is a
// copy. Nor does that lock let a cleaner at the file replaced while it
// waits for the backup's name: the other process may let it go right
// before the backup takes its name, as another save begins and removes the
// temporaries that no lock keeps.
TEST(ReplacingFile, AnotherProcesssLockOnTheOldFileDoesNotKeepTheBackupFromBeingMade) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << "needs root to hold a lock as another user";
  struct Row {
    const char* what;
    int lock;
    bool letGoBeforeTheBackupsRename;
  };
  const Row rows[] = {
      {"a shared lock", LOCK_SH, false},
      {"an exclusive lock", LOCK_EX, false},
      {"an exclusive lock let go right before the backup takes its name, another save begins", LOCK_EX, true},
  };
  for (const bool exchange : {true, false})
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.what << (exchange ? "" : ", names cannot be exchanged"));
    const TScratchDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const auto file = dir / "file";
    MakeFile(file, "old", kRootUid, kRootGid, 0644);
    MakeFile(dir / "file.bak", "earlier", kRootUid, kRootGid, 0644);
    platform::TReplacingFile other;
    int error = 0;
    platform::TReplaceStep step = platform::TReplaceStep::kWrite;
    std::FILE* othersStream = nullptr;
    if (!exchange) TRenameCalls::exchangeRefusal = EINVAL;
    bool held = false;
    const int answer = WhileNobodyHolds(
        file, [&](int fd) { return ::flock(fd, row.lock | LOCK_NB) == 0; },
        [&](const std::function<void()>& letGo) {
          TRenameCalls::before = [&](const char* to) {
            if (!row.letGoBeforeTheBackupsRename || othersStream != nullptr || std::strcmp(to, "file.bak") != 0)
              return;
            letGo();
            othersStream = other.Create(file.string(), 0666, error, step);
          };
          const int replaced = ReplaceWith(file.string(), "new", true);
          TRenameCalls::before = nullptr;
          return replaced;
        },
        held);
    TRenameCalls::exchangeRefusal = 0;
    ASSERT_TRUE(held) << "the other user could not lock the file";
    EXPECT_EQ(answer, 0) << std::strerror(answer);
    EXPECT_EQ(Text(file), "new");
    EXPECT_EQ(Text(dir / "file.bak"), "old") << "the file replaced is lost";
    if (row.letGoBeforeTheBackupsRename) {
      ASSERT_NE(othersStream, nullptr) << std::strerror(error);
      std::fputs("the other save's", othersStream);
      EXPECT_EQ(other.Commit(othersStream, step), 0) << "the other save lost its temporary";
      EXPECT_EQ(Text(file), "the other save's");
      EXPECT_EQ(Text(dir / "file.bak"), "old");
    }
    EXPECT_EQ(DirectoryNames(dir.Path()), (std::vector<std::string>{"file", "file.bak"}));
  }
}

// A name of 251 bytes takes its backup; one of 252 bytes or more has no
// backup's name ("NAME.bak" would not fit a directory entry), and the file
// replaced stays at its temporary name, which the save names, as where the
// backup's name holds what the save may not replace.
TEST(ReplacingFile, WhereTheBackupsNameCannotBeTheFileReplacedStaysAtItsTemporaryName) {
  for (const bool exchange : {true, false})
  for (const size_t length : {size_t{251}, size_t{252}, size_t{NAME_MAX}}) {
    SCOPED_TRACE(testing::Message() << length << " bytes" << (exchange ? "" : ", names cannot be exchanged"));
    const TScratchDir dir;
    const std::string name(length, 'n');
    std::ofstream(dir / name) << "old";
    if (!exchange) TRenameCalls::exchangeRefusal = EINVAL;
    platform::TReplacingFile replacement;
    int error = 0;
    platform::TReplaceStep step = platform::TReplaceStep::kWrite;
    std::FILE* stream = replacement.Create((dir / name).string(), 0666, error, step);
    ASSERT_NE(stream, nullptr) << std::strerror(error);
    replacement.KeepBackup();
    std::fputs("new", stream);
    EXPECT_EQ(replacement.Commit(stream, step), 0);
    TRenameCalls::exchangeRefusal = 0;
    EXPECT_EQ(Text(dir / name), "new");
    EXPECT_EQ(DirectoryNames(dir.Path()).size(), 2u);
    if (length + 4 <= NAME_MAX) {
      EXPECT_EQ(replacement.BackupError(), 0);
      EXPECT_EQ(Text(dir / (name + ".bak")), "old");
      EXPECT_EQ(replacement.ReplacedFilePath(), "");
      continue;
    }
    EXPECT_EQ(replacement.BackupError(), ENAMETOOLONG);
    EXPECT_EQ(replacement.ReplacedFilePath().parent_path(), dir.Path());
    EXPECT_EQ(Text(replacement.ReplacedFilePath()), "old") << "the file replaced is lost";
  }
}

// An old file that the caller may not open is kept as the backup all the
// same: its own file that it may only write, and one that another process
// holds under a lease, which any open would break. The exchange moves the
// file itself; where names cannot be exchanged, its link needs no open.
TEST(ReplacingFile, AnOldFileTheCallerCannotOpenIsKeptAsTheBackup) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << "needs root to run as a user and to hold a lease as another";
  enum class TOld { kWriteOnly, kLeased };
  for (const bool exchange : {true, false})
  for (const TOld kind : {TOld::kWriteOnly, TOld::kLeased}) {
    SCOPED_TRACE(testing::Message() << (kind == TOld::kWriteOnly ? "its own file it may only write"
                                                                 : "a file under another process's lease")
                                    << (exchange ? "" : ", names cannot be exchanged"));
    const TScratchDir dir;
    ASSERT_EQ(::chown(dir.Path().c_str(), kNobodyUid, kNoGroupGid), 0);
    const auto file = dir / "file";
    MakeFile(file, "old", kNobodyUid, kNoGroupGid, kind == TOld::kWriteOnly ? 0200 : 0644);
    const auto replace = [&] {
      return kind == TOld::kWriteOnly
                 ? RunAsUser(kNobodyUid, kNoGroupGid, [&] { return ReplaceWith(file.string(), "new", true); })
                 : ReplaceWith(file.string(), "new", true);
    };
    const auto takeLease = [](int fd) {
      ::signal(SIGIO, SIG_IGN);  // the lease's break is told by a signal
      return ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0;
    };
    if (!exchange) TRenameCalls::exchangeRefusal = EINVAL;
    bool held = true;
    const int answer = kind == TOld::kLeased ? WhileNobodyHolds(file, takeLease, replace, held) : replace();
    TRenameCalls::exchangeRefusal = 0;
    ASSERT_TRUE(held) << "the other process could not take a lease";
    EXPECT_EQ(answer, 0) << std::strerror(answer);
    EXPECT_EQ(Text(file), "new");
    EXPECT_EQ(Text(dir / "file.bak"), "old") << "the file replaced is lost";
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

// A backup that is a copy (where names cannot be exchanged and there are no
// hard links, or where another process's exclusive lock keeps the save's
// own lock from the file replaced) and that cannot be written whole (no
// room at its first write, the file size limit, a device's error at its
// last write or at its sync) refuses the replacement: the save fails with
// the copy's reason, the name keeps the version it held, an earlier backup
// stays as it was, and no temporary is left. Where names are exchanged, the
// other process lets its lock go right after the exchange and another save
// begins: a file replaced that waited unlocked at the temporary's name
// would be its cleanup's.
TEST(ReplacingFile, ABackupCopyThatCannotBeWrittenRefusesTheReplacement) {
  enum class TFault { kWriteFromTheStart, kWriteToTheEnd, kFileSizeLimit, kSync };
  struct Fault {
    const char* what;
    TFault fault;
    int error;
  };
  const Fault faults[] = {
      {"no room at its first write", TFault::kWriteFromTheStart, ENOSPC},
      {"an I/O error at its last write", TFault::kWriteToTheEnd, EIO},
      {"the file size limit", TFault::kFileSizeLimit, EFBIG},
      {"an I/O error at its sync", TFault::kSync, EIO},
  };
  // More than a few of the copy's writes, so that its first is not its last.
  const std::vector<uint8_t> old = TestBytes(200 * 1024, 3);
  constexpr uint64_t kNoLimit = uint64_t{1} << 40, kLimitWithinTheCopy = 100 * 1024;
  for (const bool exchange : {false, true})
  for (const bool earlier : {true, false})
  for (const Fault& fault : faults) {
    SCOPED_TRACE(testing::Message() << fault.what
                                    << (exchange ? ", another process's exclusive lock on the file replaced"
                                                 : ", names cannot be exchanged, no hard links")
                                    << (earlier ? ", an earlier backup" : ", no earlier backup"));
    const TScratchDir dir;
    const auto file = dir / "file", backup = dir / "file.bak";
    WriteBytes(file, old);
    if (earlier) std::ofstream(backup) << "earlier";
    const std::vector<std::string> before = DirectoryNames(dir.Path());
    // The replacing write's own writes to a file are the copy's: the new
    // file is written through a stream.
    const auto isTheCopy = [](int fd) {
      struct stat status {};
      return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    };
    const std::string report = RunWithFileSizeLimit(
        fault.fault == TFault::kFileSizeLimit ? kLimitWithinTheCopy : kNoLimit, [&]() -> std::string {
          // The other process's lock: one of another open of the file.
          const int locked = exchange ? ::open(file.c_str(), O_RDONLY | O_CLOEXEC) : -1;
          if (exchange && ::flock(locked, LOCK_EX | LOCK_NB) != 0) return "the file could not be locked";
          if (!exchange) {
            TRenameCalls::exchangeRefusal = EINVAL;
            TFileCalls::beforeLink = [](const char*, int) { return EPERM; };
          }
          TFileCalls::beforeWrite = [&](int fd, size_t size) {
            if (!isTheCopy(fd)) return 0;
            const off_t at = ::lseek(fd, 0, SEEK_CUR), end = static_cast<off_t>(old.size());
            if (fault.fault == TFault::kWriteFromTheStart && at == 0) return fault.error;
            if (fault.fault == TFault::kWriteToTheEnd && at + static_cast<off_t>(size) >= end) return fault.error;
            return 0;
          };
          TFileCalls::fileSync = [&](int fd) {
            struct stat status {};
            if (fault.fault == TFault::kSync && ::fstat(fd, &status) == 0 &&
                status.st_size == static_cast<off_t>(old.size())) {
              errno = fault.error;
              return -1;
            }
            return static_cast<int>(::syscall(SYS_fsync, fd));
          };
          platform::TReplacingFile other;
          std::FILE* othersStream = nullptr;
          int othersError = 0;
          platform::TReplaceStep othersStep = platform::TReplaceStep::kWrite;
          TRenameCalls::after = [&](int result) {
            if (locked < 0 || result != 0 || othersStream != nullptr || ::close(locked) != 0) return;
            othersStream = other.Create(file.string(), 0666, othersError, othersStep);
          };
          platform::TReplacingFile replacement;
          int error = 0;
          platform::TReplaceStep step = platform::TReplaceStep::kWrite;
          std::FILE* stream = replacement.Create(file.string(), 0666, error, step);
          if (stream == nullptr) return std::string("Create: ") + std::strerror(error);
          replacement.KeepBackup();
          std::fputs("new", stream);
          error = replacement.Commit(stream, step);
          TRenameCalls::after = nullptr;
          TRenameCalls::exchangeRefusal = 0;
          TFileCalls::beforeLink = nullptr;
          TFileCalls::beforeWrite = nullptr;
          TFileCalls::fileSync = nullptr;
          other.Discard(othersStream);
          if (error != fault.error || step != platform::TReplaceStep::kBackup)
            return std::string("Commit answered ") + std::strerror(error) + " at step " +
                   std::to_string(static_cast<int>(step)) + ", backup " + std::strerror(replacement.BackupError());
          return "";
        });
    EXPECT_EQ(report, "");
    EXPECT_TRUE(ReadBytes(file) == old) << "the version replaced is lost";
    if (earlier) {
      EXPECT_EQ(Text(backup), "earlier");
    }
    EXPECT_EQ(DirectoryNames(dir.Path()), before);
  }
}

// Where names cannot be exchanged, an old file that the caller may replace
// but neither link (protected hard links: another user's file it may not
// read) nor read can be kept neither as a link nor as a copy: the rename
// would take its last name, so the save is refused and the name keeps it.
// Where names are exchanged, the file itself is kept.
TEST(ReplacingFile, AnOldFileTheCallerMayNeitherLinkNorReadIsNeverReplacedWithoutItsBackup) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << "needs root to run as a user beside another user's file";
  for (const bool exchange : {true, false}) {
    SCOPED_TRACE(exchange ? "names are exchanged" : "names cannot be exchanged");
    const TScratchDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
    const auto file = dir / "file";
    MakeFile(file, "old", kRootUid, kRootGid, 0602);
    if (!exchange) TRenameCalls::exchangeRefusal = EINVAL;
    const int answer = RunAsUser(kNobodyUid, kNoGroupGid, [&] { return ReplaceWith(file.string(), "new", true); });
    TRenameCalls::exchangeRefusal = 0;
    if (exchange) {
      EXPECT_EQ(answer, 0) << std::strerror(answer);
      EXPECT_EQ(Text(file), "new");
      EXPECT_EQ(Text(dir / "file.bak"), "old");
      continue;
    }
    EXPECT_EQ(answer, 254) << "the save was not refused";
    EXPECT_EQ(Text(file), "old") << "the version replaced is lost";
    EXPECT_EQ(DirectoryNames(dir.Path()), std::vector<std::string>{"file"});
  }
}

// The roads on which the backup is a copy, which another process may write
// in place after it was read.
struct TCopyRoad {
  const char* what;
  bool exchange, hardLinks, locked;
};
constexpr TCopyRoad kCopyRoads[] = {
    {"another process's exclusive lock, names exchanged", true, true, true},
    {"another process's exclusive lock, names cannot be exchanged", false, true, true},
    {"names cannot be exchanged, no hard links", false, false, false},
};

// Replaces "file" in `dir`, which holds "the first version", with "new",
// keeping a backup on `road`, while another process (an open of its own,
// locked where the road says so) does `write` to the file right before the
// new file takes the name. Answers Commit's answer, or -1 where the save
// never came to that moment.
int ReplaceWhileAnotherProcessWrites(const TScratchDir& dir, const TCopyRoad& road,
                                     const std::function<bool(int writer)>& write,
                                     platform::TReplacingFile& replacement) {
  const auto file = dir / "file";
  std::ofstream(file) << "the first version";
  const int writer = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
  if (writer < 0 || (road.locked && ::flock(writer, LOCK_EX | LOCK_NB) != 0)) return -1;
  bool written = false;
  TRenameCalls::before = [&](const char* to) {
    if (!written && std::strcmp(to, "file") == 0) written = write(writer);
  };
  if (!road.exchange) TRenameCalls::exchangeRefusal = EINVAL;
  if (!road.hardLinks) TFileCalls::beforeLink = [](const char*, int) { return EPERM; };
  int error = 0;
  platform::TReplaceStep step = platform::TReplaceStep::kWrite;
  std::FILE* stream = replacement.Create(file.string(), 0666, error, step);
  if (stream != nullptr) {
    replacement.KeepBackup();
    std::fputs("new", stream);
    error = replacement.Commit(stream, step);
  }
  TRenameCalls::before = nullptr;
  TRenameCalls::exchangeRefusal = 0;
  TFileCalls::beforeLink = nullptr;
  ::close(writer);
  return written ? error : -1;
}

// A backup copy read before its writer wrote the old file in place, right before the rename, must not stand for it.
TEST(ReplacingFile, ABackupCopyHoldsTheVersionWrittenAfterItWasRead) {
  for (const TCopyRoad& road : kCopyRoads) {
    SCOPED_TRACE(road.what);
    const TScratchDir dir;
    const auto file = dir / "file", backup = dir / "file.bak";
    const std::string later = "the version written last";
    platform::TReplacingFile replacement;
    const int answer = ReplaceWhileAnotherProcessWrites(
        dir, road,
        [&](int writer) {
          return ::ftruncate(writer, 0) == 0 &&
                 ::pwrite(writer, later.data(), later.size(), 0) == static_cast<ssize_t>(later.size());
        },
        replacement);
    ASSERT_NE(answer, -1) << "the save never came to the moment";
    EXPECT_EQ(answer, 0) << std::strerror(answer);
    EXPECT_EQ(replacement.BackupError(), 0) << std::strerror(replacement.BackupError());
    EXPECT_EQ(Text(file), "new");
    EXPECT_EQ(Text(backup), later) << "the version replaced is lost";
    EXPECT_EQ(DirectoryNames(dir.Path()), (std::vector<std::string>{"file", "file.bak"}));
  }
}

// Where the copy made again once the new file holds the name cannot be
// written (no room), the earlier copy stays as the backup: the new file is
// in place already, so the save stands, and it says that its backup lacks
// the file's last write.
TEST(ReplacingFile, ABackupCopyThatCannotBeMadeAgainStaysAndTheSaveSaysSo) {
  for (const TCopyRoad& road : kCopyRoads) {
    SCOPED_TRACE(road.what);
    const TScratchDir dir;
    const auto file = dir / "file", backup = dir / "file.bak";
    bool written = false;
    // The replacing write's own writes to a file are the copy's: the new
    // file is written through a stream.
    TFileCalls::beforeWrite = [&](int fd, size_t) {
      struct stat status {};
      return written && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) ? ENOSPC : 0;
    };
    platform::TReplacingFile replacement;
    const int answer = ReplaceWhileAnotherProcessWrites(
        dir, road, [&](int writer) { return written = ::pwrite(writer, ", and more", 10, 17) == 10; }, replacement);
    TFileCalls::beforeWrite = nullptr;
    ASSERT_NE(answer, -1) << "the save never came to the moment";
    EXPECT_EQ(answer, 0) << std::strerror(answer);
    EXPECT_EQ(replacement.BackupError(), ENOSPC) << std::strerror(replacement.BackupError());
    EXPECT_TRUE(replacement.BackupIsAnEarlierCopy());
    EXPECT_EQ(replacement.ReplacedFilePath(), "");
    EXPECT_EQ(Text(file), "new");
    EXPECT_EQ(Text(backup), "the first version");
    EXPECT_EQ(DirectoryNames(dir.Path()), (std::vector<std::string>{"file", "file.bak"}));
  }
}

// A second exchange that gives another save's file its name back and fails must not leave a failed save's file there.
TEST(ReplacingFile, ASaveThatFailsOnceTheNamesWereExchangedLeavesTheNameAsItWas) {
  struct Row {
    const char* what;
    bool removed;  // else the second exchange answers EIO
  };
  const Row rows[] = {
      {"the second exchange answers EIO", false},
      {"the other save's file removed from the temporary's name", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const TScratchDir dir;
    const auto file = dir / "file", backup = dir / "file.bak", others = dir / "others";
    std::ofstream(file) << "old";
    int exchanges = 0;
    TRenameCalls::before = [&](const char* to) {
      if (std::strcmp(to, "file") != 0) return;
      if (++exchanges == 1) {
        std::ofstream(others) << "the other save's";
        ::syscall(SYS_renameat, AT_FDCWD, others.c_str(), AT_FDCWD, file.c_str());
      } else if (exchanges == 2 && row.removed) {
        for (const std::string& name : DirectoryNames(dir.Path()))
          if (name.rfind(".file.", 0) == 0) std::filesystem::remove(dir / name);
      } else if (exchanges == 2) {
        TRenameCalls::renameat2Refusal = EIO;
      }
    };
    platform::TReplacingFile replacement;
    const int error = ReplaceKeepingABackup(replacement, file.string(), "new");
    TRenameCalls::before = nullptr;
    TRenameCalls::renameat2Refusal = 0;
    ASSERT_GE(exchanges, 2) << "the save never came to the moment";
    if (error != 0) {
      EXPECT_NE(Text(file), "new") << "the save answered " << std::strerror(error)
                                   << " with its new file at the name";
    }
    if (!row.removed) {
      const bool kept = Text(file) == "the other save's" || Text(backup) == "the other save's" ||
                        (!replacement.ReplacedFilePath().empty() &&
                         Text(replacement.ReplacedFilePath()) == "the other save's");
      EXPECT_TRUE(kept) << "the version replaced is at no name the save tells of; the directory holds "
                        << testing::PrintToString(DirectoryNames(dir.Path()));
    }
  }
}

// A file replaced that the save could neither open for reading nor lock
// for want of a descriptor must not wait for the backup unheld: from the
// new file's first sync on, the look before the rename opens the old file's
// path and finds no descriptor left for its open for reading; from its last
// sync on, the look opens it and none is left for the lock.
TEST(ReplacingFile, AFileReplacedThatCannotBeHeldIsNotLeftToCleaners) {
  for (const int syncBeforeRunningOut : {1, 2})
  for (const bool exchange : {true, false}) {
    SCOPED_TRACE(testing::Message() << (syncBeforeRunningOut == 1 ? "no descriptor to read it"
                                                                  : "no descriptor to lock it")
                                    << (exchange ? "" : ", names cannot be exchanged"));
    const TScratchDir dir;
    const auto file = dir / "file", backup = dir / "file.bak";
    std::ofstream(file) << "old";
    constexpr uint64_t kNoLimit = uint64_t{1} << 40;
    const std::string report = RunWithFileSizeLimit(kNoLimit, [&]() -> std::string {
      const int directory = ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      const rlimit few{256, 256};
      if (directory < 0 || ::setrlimit(RLIMIT_NOFILE, &few) != 0) return "no directory or no limit";
      // The undefined-behaviour sanitizer's check of an object's dynamic type
      // makes a pipe the first time it meets the type, and takes a failure
      // to make one for a broken object: the save's reads of /proc, which
      // run out of descriptors, meet their stream types here first.
      platform::IsUnknownUser(kNobodyUid);
      platform::IsUnknownGroup(kNoGroupGid);
      std::vector<int> taken;
      int syncs = 0;
      TFileCalls::fileSync = [&](int fd) {
        const int synced = static_cast<int>(::syscall(SYS_fsync, fd));
        if (++syncs == syncBeforeRunningOut)
          for (int more; (more = ::dup(directory)) >= 0;) taken.push_back(more);
        return synced;
      };
      if (!exchange) TRenameCalls::exchangeRefusal = EINVAL;
      // The other save's cleanup runs right after the new file took the name.
      std::string to;
      bool cleaned = false;
      TRenameCalls::before = [&](const char* name) { to = name; };
      TRenameCalls::after = [&](int result) {
        if (cleaned || result != 0 || to != "file") return;
        for (const int fd : taken) ::close(fd);
        taken.clear();
        cleaned = true;
        platform::RemoveAbandonedTemporaries(directory, "file");
      };
      platform::TReplacingFile replacement;
      const int error = ReplaceKeepingABackup(replacement, file.string(), "new");
      TFileCalls::fileSync = nullptr;
      TRenameCalls::before = nullptr;
      TRenameCalls::after = nullptr;
      TRenameCalls::exchangeRefusal = 0;
      for (const int fd : taken) ::close(fd);
      // A save that can neither hold the file replaced nor copy it refuses
      // the replacement before any rename.
      if (error != 0) return Text(file) == "old" ? "" : "a failed save changed the name";
      if (!cleaned) return "the save never came to the moment";
      const std::string kept =
          replacement.ReplacedFilePath().empty() ? "" : Text(replacement.ReplacedFilePath());
      if (Text(backup) != "old" && kept != "old")
        return std::string("the save answered success, backup ") + std::strerror(replacement.BackupError()) +
               ", and the version replaced is lost";
      return "";
    });
    EXPECT_EQ(report, "");
  }
}

// A backup copy whose own lock the kernel refused for want of memory must not wait for its name where another save's cleanup removes it.
TEST(ReplacingFile, ABackupCopyWhoseLockWasRefusedIsNotLeftToCleaners) {
  struct Road {
    const char* what;
    bool exchange;  // else names cannot be exchanged and there are no hard links
  };
  const Road roads[] = {
      {"another process's exclusive lock on the file replaced, names exchanged", true},
      {"names cannot be exchanged, no hard links", false},
  };
  for (const Road& road : roads)
  for (const int refusal : {ENOLCK, ENOMEM}) {
    SCOPED_TRACE(testing::Message() << road.what << ", the copy's lock answers " << std::strerror(refusal));
    const TScratchDir dir;
    const auto file = dir / "file", backup = dir / "file.bak";
    std::ofstream(file) << "old";
    // The other process's lock: one of another open of the file.
    const int locked = road.exchange ? ::open(file.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    ASSERT_TRUE(!road.exchange || ::flock(locked, LOCK_EX | LOCK_NB) == 0);
    if (!road.exchange) {
      TRenameCalls::exchangeRefusal = EINVAL;
      TFileCalls::beforeLink = [](const char*, int) { return EPERM; };
    }
    // The copy is the second empty file that the save locks: the first is
    // its own temporary.
    int emptyFilesLocked = 0;
    bool refused = false;
    TFileCalls::beforeFlock = [&](int fd, int operation) {
      struct stat status {};
      if ((operation & LOCK_SH) == 0 || ::fstat(fd, &status) != 0 || status.st_size != 0 || ++emptyFilesLocked != 2)
        return 0;
      refused = true;
      return refusal;
    };
    // Another save of the target begins once the new file took the name.
    platform::TReplacingFile replacement, other;
    std::FILE* othersStream = nullptr;
    int error = 0;
    platform::TReplaceStep step = platform::TReplaceStep::kWrite;
    TRenameCalls::after = [&](int result) {
      if (result != 0 || othersStream != nullptr || !refused || Text(file) != "new") return;
      othersStream = other.Create(file.string(), 0666, error, step);
    };
    const int committed = ReplaceKeepingABackup(replacement, file.string(), "new");
    TRenameCalls::after = nullptr;
    TRenameCalls::exchangeRefusal = 0;
    TFileCalls::beforeLink = nullptr;
    TFileCalls::beforeFlock = nullptr;
    other.Discard(othersStream);
    if (locked >= 0) ::close(locked);
    ASSERT_TRUE(refused) << "the save never locked its copy";
    if (committed != 0) {
      EXPECT_EQ(Text(file), "old") << "a failed save changed the name";
      continue;
    }
    ASSERT_NE(othersStream, nullptr) << "the other save never began";
    const std::string kept = replacement.ReplacedFilePath().empty() ? "" : Text(replacement.ReplacedFilePath());
    EXPECT_TRUE(Text(backup) == "old" || kept == "old")
        << "the save answered success, backup " << std::strerror(replacement.BackupError())
        << ", and the version replaced is lost; the directory holds "
        << testing::PrintToString(DirectoryNames(dir.Path()));
  }
}

// A version another program wrote in place into the empty claim of a free name is what the save replaces.
// It may write as the exchange that the file system refuses is tried, or as
// the rename itself begins, after the backup's copy was read; the claim
// left as it was made is no file to keep.
TEST(ReplacingFile, AVersionWrittenIntoTheClaimOfAFreeNameIsKeptAsTheBackup) {
  struct Row {
    const char* what;
    int writtenAtRename;  // the rename to the name, counted from 1, at which it is written; 0: never
  };
  const Row rows[] = {
      {"written as the exchange is tried", 1},
      {"written as the rename begins", 2},
      {"nothing written into it", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const TScratchDir dir;
    const auto file = dir / "file", backup = dir / "file.bak";
    const std::string written = "written in place by another program";
    int renames = 0;
    bool wrote = false;
    TRenameCalls::before = [&](const char* to) {
      if (std::strcmp(to, "file") != 0 || !std::filesystem::exists(file) || ++renames != row.writtenAtRename) return;
      wrote = true;
      std::ofstream(file, std::ios::trunc) << written;
    };
    TRenameCalls::renameat2Refusal = EINVAL;
    TFileCalls::beforeLink = [](const char*, int) { return EPERM; };
    const int answer = ReplaceWith(file.string(), "new", true);
    TRenameCalls::before = nullptr;
    TRenameCalls::renameat2Refusal = 0;
    TFileCalls::beforeLink = nullptr;
    ASSERT_EQ(wrote, row.writtenAtRename != 0) << "the save never came to the moment";
    if (answer != 0) {
      EXPECT_EQ(Text(file), written) << "a failed save changed the name";
      continue;
    }
    EXPECT_EQ(Text(file), "new");
    if (!wrote) {
      EXPECT_EQ(DirectoryNames(dir.Path()), std::vector<std::string>{"file"}) << "the empty claim was kept";
      continue;
    }
    EXPECT_EQ(Text(backup), written) << "the version replaced is lost";
    EXPECT_EQ(DirectoryNames(dir.Path()), (std::vector<std::string>{"file", "file.bak"}));
  }
}

// Replaces `file` with `text`, keeping a backup, where names cannot be
// exchanged and there are no hard links: the backup is a copy. `atRename`
// is told of each rename with the name that it gives, right before it and,
// where it took place, right after it (`done`). Answers ReplaceWith's
// answer.
int ReplaceKeepingACopy(const std::filesystem::path& file, const char* text,
                        const std::function<void(const std::string& to, bool done)>& atRename) {
  std::string renamedTo;
  TRenameCalls::before = [&](const char* to) {
    renamedTo = to;
    atRename(renamedTo, false);
  };
  TRenameCalls::after = [&](int result) {
    if (result == 0) atRename(renamedTo, true);
  };
  TRenameCalls::exchangeRefusal = EINVAL;
  TFileCalls::beforeLink = [](const char*, int) { return EPERM; };
  const int answer = ReplaceWith(file.string(), text, true);
  TRenameCalls::before = nullptr;
  TRenameCalls::after = nullptr;
  TRenameCalls::exchangeRefusal = 0;
  TFileCalls::beforeLink = nullptr;
  return answer;
}

// Two saves at once where names cannot be exchanged and there are no hard links: the backup is the later one's.
TEST(ReplacingFile, TwoSavesOfOneTargetWithoutHardLinksKeepTheFileThatTheLaterOneReplaced) {
  for (const char* moment : {"right after the rename", "right before the backup's rename"}) {
    SCOPED_TRACE(testing::Message() << "the other save runs whole " << moment);
    const bool afterTheRename = std::strcmp(moment, "right after the rename") == 0;
    const TScratchDir dir;
    const auto file = dir / "file", backup = dir / "file.bak";
    std::ofstream(file) << "first";
    bool ran = false;
    int others = -1;
    const int answer = ReplaceKeepingACopy(file, "this save's", [&](const std::string& to, bool done) {
      if (ran || done != afterTheRename || to != (afterTheRename ? "file" : "file.bak")) return;
      ran = true;
      others = ReplaceWith(file.string(), "the other save's", true);
    });
    ASSERT_TRUE(ran) << "the save never came to the moment";
    EXPECT_EQ(answer, 0) << std::strerror(answer);
    EXPECT_EQ(others, 0) << std::strerror(others);
    EXPECT_EQ(Text(file), "the other save's");
    EXPECT_EQ(Text(backup), "this save's") << "the file replaced last is lost";
    EXPECT_EQ(DirectoryNames(dir.Path()), (std::vector<std::string>{"file", "file.bak"}));
  }
}

// Where the backup is a copy, a later save's backup of this save's new file
// is told by its bytes only where it came after this save's rename: an
// earlier backup that happens to hold the bytes this save writes is no
// copy of its file, and the file replaced takes its place, also where
// another program puts a file of its own at the name right after the
// rename.
TEST(ReplacingFile, AnEarlierBackupWithTheNewFilesBytesIsReplacedByTheBackup) {
  const TScratchDir dir;
  const auto file = dir / "file", backup = dir / "file.bak", others = dir / "others";
  std::ofstream(file) << "first";
  std::ofstream(backup) << "this save's";
  bool ran = false;
  const int answer = ReplaceKeepingACopy(file, "this save's", [&](const std::string& to, bool done) {
    if (ran || !done || to != "file") return;
    ran = true;
    std::ofstream(others) << "another program's";
    ::syscall(SYS_renameat, AT_FDCWD, others.c_str(), AT_FDCWD, file.c_str());
  });
  ASSERT_TRUE(ran) << "the save never came to the moment";
  EXPECT_EQ(answer, 0) << std::strerror(answer);
  EXPECT_EQ(Text(file), "another program's");
  EXPECT_EQ(Text(backup), "first") << "the version replaced is lost";
  EXPECT_EQ(DirectoryNames(dir.Path()), (std::vector<std::string>{"file", "file.bak"}));
}

}  // namespace
