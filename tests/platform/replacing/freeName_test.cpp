// A name that was free at the last look: taken only while it is, by the
// rename that keeps it free, a link or a claim.
#include "platform/replacingFile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "testsupport/directory_tree.h"
#include "testsupport/failing_calls.h"
#include "testsupport/file_size_limit.h"
#include "testsupport/file_calls.h"
#include "testsupport/rename_calls.h"
#include "replacingSupport.h"

namespace {

// A file that takes a name that was free at the end's last look, right
// before the rename, is judged as a file there at the start would be: the
// rename does not replace it unlooked-at (root's rename would replace
// anything). Another user's file or link planted in a sticky world-writable
// directory stays; the caller's own file there, and another user's
// elsewhere, is taken on and replaced. So too where the rename that keeps
// a name from being replaced is not known (EINVAL from a file system,
// ENOSYS from a sandbox's filter): a plain rename there would replace what
// took the name.
TEST(ReplacingFile, AFileThatTakesAFreeNameBeforeTheRenameIsJudgedAsAtTheStart) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << "needs root to plant files of several users";
  enum class TPlanted { kFile, kLink };
  constexpr uid_t kUser = 4008;
  struct Row {
    const char* what;
    uid_t caller, planter;
    TPlanted planted;
    mode_t directoryMode;
    bool replaced;
  };
  const Row rows[] = {
      {"root, another user's file in a shared directory", kRootUid, kStranger.uid, TPlanted::kFile, 01777, false},
      {"root, another user's link in a shared directory", kRootUid, kStranger.uid, TPlanted::kLink, 01777, false},
      {"a user, another user's file in a shared directory", kUser, kStranger.uid, TPlanted::kFile, 01777, false},
      {"root, its own file in a shared directory", kRootUid, kRootUid, TPlanted::kFile, 01777, true},
      {"root, another user's file elsewhere", kRootUid, kStranger.uid, TPlanted::kFile, 0777, true},
  };
  for (const int refusal : {0, EINVAL, ENOSYS})
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.what << (refusal != 0 ? ", the rename answering " : "")
                                    << (refusal != 0 ? std::strerror(refusal) : ""));
    const TScratchDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const auto directory = dir / "shared";
    std::filesystem::create_directory(directory);
    ASSERT_EQ(::chmod(directory.c_str(), row.directoryMode), 0);
    const auto file = directory / "file";
    TRenameCalls::renameat2Refusal = refusal;
    TRenameCalls::before = [&](const char* to) {
      if (std::strcmp(to, "file") != 0) return;
      TRenameCalls::before = nullptr;
      const TRootForAWhile root;
      if (row.planted == TPlanted::kFile) {
        MakeFile(file, "planted", row.planter, row.planter, 0640);
      } else {
        std::filesystem::create_symlink("/etc/hostname", file);
        ::lchown(file.c_str(), row.planter, row.planter);
      }
    };
    const int answer = RunAsUser(row.caller, row.caller, [&] { return ReplaceWith(file.string(), "new"); }, true);
    TRenameCalls::before = nullptr;
    TRenameCalls::renameat2Refusal = 0;
    struct stat after {};
    ASSERT_EQ(::lstat(file.c_str(), &after), 0) << "nothing holds the name";
    EXPECT_EQ(DirectoryNames(directory), std::vector<std::string>{"file"});
    if (!row.replaced) {
      EXPECT_NE(answer, 0);
      EXPECT_EQ(after.st_uid, row.planter) << "what another user planted was replaced";
      EXPECT_EQ(S_ISLNK(after.st_mode), row.planted == TPlanted::kLink);
      continue;
    }
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(Text(file), "new");
    EXPECT_EQ(after.st_uid, row.planter);
    EXPECT_EQ(after.st_mode & 07777, 0640u) << std::oct << (after.st_mode & 07777);
  }
}

// A save to a free name never depends on the rename that keeps the name
// from being replaced: where it is not known (EINVAL from a file system,
// ENOSYS or EPERM from a kernel or a sandbox's filter), the file takes the
// name as a hard link, and no empty file ever claims the name; on a file
// system that has no hard links either (one that answers EPERM to a link,
// as FAT does, or EOPNOTSUPP, as many FUSE file systems do, or a kernel or
// a filter that answers ENOSYS), a new file is made where open(2) with
// O_CREAT makes one.
TEST(ReplacingFile, AFreeNameIsTakenWhereTheRenameThatKeepsItIsNotKnown) {
  for (const int linkRefusal : {0, EPERM, EOPNOTSUPP, ENOSYS})
  for (const int refusal : {EINVAL, ENOSYS, EPERM}) {
    SCOPED_TRACE(testing::Message() << std::strerror(refusal) << (linkRefusal != 0 ? ", no hard links" : ""));
    const TScratchDir dir;
    const auto file = dir / "file";
    TRenameCalls::renameat2Refusal = refusal;
    TFileCalls::beforeLink = [&](const char*, int) { return linkRefusal; };
    bool claimed = false;
    TRenameCalls::before = [&](const char* to) {
      if (std::strcmp(to, "file") == 0 && std::filesystem::exists(file)) claimed = true;
    };
    const int answer = ReplaceWith(file.string(), "new");
    TFileCalls::beforeLink = nullptr;
    TRenameCalls::renameat2Refusal = 0;
    TRenameCalls::before = nullptr;
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(Text(file), "new");
    EXPECT_EQ(DirectoryNames(dir.Path()), std::vector<std::string>{"file"});
    EXPECT_EQ(claimed, linkRefusal != 0) << "an empty file claimed the name where a link takes it";
  }
}

// Another process may give the temporary, which a free name's save makes
// with what any new file gets there, a second name: the target's, right
// before the temporary takes the free name (a stranger may so link a file
// that grants it reading and writing; the caller's own processes any). The
// name then holds the very file that the save wrote, which is replaced as
// any file of the caller's: the save succeeds (taking on that file's
// status changes it, which is no change by anyone else) and ends with the
// file at the name alone, whether it keeps a backup or not. The same holds
// where the name held an old file that the link replaced right before the
// rename over it: that rename, between two names of one file, does nothing.
TEST(ReplacingFile, ATemporaryLinkedAtTheTargetsNameIsReplacedAsTheCallersFile) {
  for (const bool oldFile : {false, true})
  for (const bool backup : {false, true}) {
    SCOPED_TRACE(testing::Message() << (oldFile ? "over an old file" : "at a free name")
                                    << (backup ? ", with a backup" : ", without a backup"));
    const TScratchDir dir;
    const auto file = dir / "file";
    if (oldFile) std::ofstream(file) << "old";
    bool linked = false;
    TRenameCalls::before = [&](const char* to) {
      if (linked || std::strcmp(to, "file") != 0) return;
      linked = true;
      // The rule's first temporary: the one the save writes.
      const auto temporary = dir / ".file.0.tmp", aside = dir / "aside";
      ::link(temporary.c_str(), aside.c_str());
      ::syscall(SYS_renameat, AT_FDCWD, aside.c_str(), AT_FDCWD, file.c_str());
    };
    const int answer = ReplaceWith(file.string(), "new", backup);
    TRenameCalls::before = nullptr;
    ASSERT_TRUE(linked);
    EXPECT_EQ(answer, 0) << std::strerror(answer);
    EXPECT_EQ(Text(file), "new");
    for (const std::string& name : DirectoryNames(dir.Path()))
      EXPECT_TRUE(name == "file" || name == "file.bak") << name << " was left beside the file";
  }
}

// A save that fails once another program wrote a version into its empty claim of a free name must leave that version at the name.
TEST(ReplacingFile, AFailedSaveKeepsAVersionWrittenIntoItsClaim) {
  for (const bool keepsWriting : {false, true}) {
    SCOPED_TRACE(keepsWriting ? "the other program goes on writing" : "the backup's copy finds no room");
    const TScratchDir dir;
    const auto file = dir / "file", backup = dir / "file.bak";
    const std::string written = "written in place by another program";
    bool wrote = false;
    // Neither the rename that keeps a name free nor hard links: the save
    // claims the free name with an empty file, which another program opens
    // and writes as the save tries the exchange.
    TRenameCalls::renameat2Refusal = EINVAL;
    TFileCalls::beforeLink = [](const char*, int) { return EPERM; };
    TRenameCalls::before = [&](const char* to) {
      if (wrote || std::strcmp(to, "file") != 0 || !std::filesystem::exists(file)) return;
      std::ofstream(file, std::ios::trunc) << written;
      wrote = true;
    };
    // Or the other program goes on writing: each time the save takes on
    // what the file at the name grants, it finds another line there by the
    // time it looks again, until it gives up.
    int lines = 0;
    const TCallWatch writer([&](const char* call, TCallMoment moment) {
      if (!keepsWriting || std::strcmp(call, "fchmod") != 0 || moment != TCallMoment::kAfter ||
          !std::filesystem::exists(file))
        return;
      if (lines++ == 0) std::ofstream(file, std::ios::trunc) << written;
      std::ofstream(file, std::ios::app) << "\n" << lines;
      wrote = true;
    });
    // The backup's copy of that version finds no room.
    TFileCalls::beforeWrite = [&](int fd, size_t) {
      struct stat status {};
      return !keepsWriting && wrote && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) ? ENOSPC : 0;
    };
    const int answer = ReplaceWith(file.string(), "new", true);
    TRenameCalls::renameat2Refusal = 0;
    TRenameCalls::before = nullptr;
    TFileCalls::beforeLink = nullptr;
    TFileCalls::beforeWrite = nullptr;
    ASSERT_TRUE(wrote) << "the save never came to the moment";
    if (answer == 0) {
      EXPECT_EQ(Text(file), "new");
      EXPECT_EQ(Text(backup).rfind(written, 0), 0u) << "the version replaced is lost";
      continue;
    }
    EXPECT_TRUE(std::filesystem::exists(file)) << "the failed save removed the version at the name";
    EXPECT_EQ(Text(file).rfind(written, 0), 0u);
  }
}

}  // namespace
