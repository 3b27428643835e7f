// An end at once while a save runs: it removes what is the save's own and
// nothing else.
#include "platform/replacingFile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/terminationSignals.h"
#include "platform/unfinishedFiles.h"
#include "testsupport/directory_tree.h"
#include "testsupport/file_size_limit.h"
#include "testsupport/failing_calls.h"
#include "testsupport/file_calls.h"
#include "testsupport/rename_calls.h"
#include "replacingSupport.h"

namespace {

// Another save of the caller's (another process) may take a free name
// while this save is about to: it renames its file to the name right
// before this save's rename that keeps the name free, or over the empty
// file that claims the name on a file system with neither that rename nor
// hard links. An end of this save while it then takes on the file at the
// name removes its own temporary and never the other save's file.
TEST(ReplacingFile, AnEndAfterAnotherSaveTookTheFreeNameRemovesOnlyTheSavesOwnFile) {
  GTEST_FLAG_SET(death_test_style, "fast");
  enum class TTaken { kRightBeforeTheRename, kOverTheClaim };
  struct Row {
    const char* what;
    int renameRefusal, linkRefusal;
    TTaken taken;
  };
  const Row rows[] = {
      {"the other save's file takes the free name right before the rename", 0, 0, TTaken::kRightBeforeTheRename},
      {"the other save's file replaces the claim, no hard links", EINVAL, EPERM, TTaken::kOverTheClaim},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const TScratchDir dir;
    const auto file = dir / "file", others = dir / ".file.1.tmp";
    const auto anotherSaveRenames = [&] {
      std::ofstream(others) << "another save's";
      ::syscall(SYS_renameat, AT_FDCWD, others.c_str(), AT_FDCWD, file.c_str());
    };
    EXPECT_EXIT(
        {
          TRenameCalls::renameat2Refusal = row.renameRefusal;
          TFileCalls::beforeLink = [&](const char*, int) { return row.linkRefusal; };
          TRenameCalls::before = [&](const char* to) {
            if (row.taken == TTaken::kRightBeforeTheRename && std::strcmp(to, "file") == 0 &&
                !std::filesystem::exists(file))
              anotherSaveRenames();
          };
          // The end comes as the temporary begins to take on the file that
          // holds the name.
          const TCallWatch end([&](const char* call, TCallMoment moment) {
            if (std::strcmp(call, "fchmod") != 0 || moment != TCallMoment::kBefore) return;
            if (row.taken == TTaken::kOverTheClaim) anotherSaveRenames();
            platform::RemoveUnfinishedFiles();
            std::_Exit(0);
          });
          std::_Exit(ReplaceWith(file.string(), "new") == 0 ? 2 : 3);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(Text(file), "another save's") << "the end removed a file that the save did not make";
    EXPECT_EQ(DirectoryNames(dir.Path()), std::vector<std::string>{"file"}) << "the end left the save's temporary";
  }
}

// An end that comes as a save is about to rename its temporary over the
// target, or its backup's link to the backup's name, waits for the rename
// and removes what is still the save's: neither the new file's second name
// nor the old file's stays beside the target. The end comes from another
// thread, as a signal's handler runs on one that does not hold it.
TEST(ReplacingFile, AnEndRightBeforeARenameLeavesNoTemporary) {
  GTEST_FLAG_SET(death_test_style, "fast");
  for (const char* renamedTo : {"file", "file.bak"}) {
    SCOPED_TRACE(renamedTo);
    const TScratchDir dir;
    const auto file = dir / "file";
    std::ofstream(file) << "old";
    EXPECT_EXIT(
        {
          TRenameCalls::before = [&](const char* to) {
            if (std::strcmp(to, renamedTo) != 0) return;
            std::thread([] {
              platform::RemoveUnfinishedFiles();
              std::_Exit(0);
            }).detach();
            // Room for the end to begin before the rename; whenever it
            // comes, it must leave no temporary.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          };
          ReplaceWith(file.string(), "new", true);
          for (;;) ::pause();
        },
        ::testing::ExitedWithCode(0), "");
    for (const std::string& name : DirectoryNames(dir.Path()))
      EXPECT_TRUE(name == "file" || name == "file.bak") << name << " was left by the end";
  }
}

// Once the new file begins to take the target's name, an end waits until
// the backup has taken its name too: an end at the rename of the new file,
// right after it, at the backup's rename or right after that leaves the new
// file at the name and the file it replaced as the backup, with an earlier
// backup there or none. The end comes as a request on the saving thread,
// whose handler ends the process (kestool's), or from another thread (the
// end-of-run guard's), which gets room to begin before the save goes on;
// the backup a link, or a copy where the file system has no hard links.
// With `exchange` the new file and the old exchange names; else (EINVAL, as
// NFS and exFAT answer) the backup is made first and the new file renamed
// over the name.
void ExpectAnEndOnceTheNewFileBeganToTakeTheNameKeepsTheVersionReplaced(bool exchange) {
  GTEST_FLAG_SET(death_test_style, "fast");
  enum class TMoment { kAtTheRename, kRightAfterTheRename, kAtTheBackupsRename, kRightAfterTheBackupsRename };
  enum class TEnd { kRequestOnTheSavingThread, kAnotherThread };
  const char* const kMoments[] = {"at the rename", "right after the rename", "at the backup's rename",
                                  "right after the backup's rename"};
  for (const bool hardLinks : {true, false})
  for (const bool earlierBackup : {true, false})
  for (const TEnd end : {TEnd::kRequestOnTheSavingThread, TEnd::kAnotherThread})
  for (const TMoment moment : {TMoment::kAtTheRename, TMoment::kRightAfterTheRename, TMoment::kAtTheBackupsRename,
                               TMoment::kRightAfterTheBackupsRename}) {
    SCOPED_TRACE(testing::Message() << "an end " << kMoments[static_cast<int>(moment)]
                                    << (end == TEnd::kAnotherThread ? " from another thread" : " as a request")
                                    << (earlierBackup ? ", an earlier backup there" : ", no earlier backup")
                                    << (hardLinks ? "" : ", no hard links")
                                    << (exchange ? "" : ", names cannot be exchanged"));
    const TScratchDir dir;
    const auto file = dir / "file";
    std::ofstream(file) << "old";
    if (earlierBackup) std::ofstream(dir / "file.bak") << "earlier";
    EXPECT_EXIT(
        {
          platform::InstallTerminationHandler();
          platform::SetTerminationRequestCallback([] { platform::EndProcessAtOnce(platform::TProcessEnd::kCutShort); });
          if (!hardLinks) TFileCalls::beforeLink = [](const char*, int) { return EPERM; };
          if (!exchange) TRenameCalls::exchangeRefusal = EINVAL;
          std::string renamedTo;
          bool ended = false;
          const auto endNow = [&] {
            if (ended) return;
            ended = true;
            if (end == TEnd::kRequestOnTheSavingThread) {
              ::raise(SIGTERM);
              return;
            }
            std::thread([] {
              platform::RemoveUnfinishedFiles();
              std::_Exit(128 + SIGTERM);
            }).detach();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          };
          TRenameCalls::before = [&](const char* to) {
            renamedTo = to;
            if ((moment == TMoment::kAtTheRename && renamedTo == "file") ||
                (moment == TMoment::kAtTheBackupsRename && renamedTo == "file.bak"))
              endNow();
          };
          TRenameCalls::after = [&](int) {
            if ((moment == TMoment::kRightAfterTheRename && renamedTo == "file") ||
                (moment == TMoment::kRightAfterTheBackupsRename && renamedTo == "file.bak"))
              endNow();
          };
          ReplaceWith(file.string(), "new", true);
          // The save never came to the moment, or a request on this thread
          // outlived the save; an end from another thread ends the process.
          if (!ended || end == TEnd::kRequestOnTheSavingThread) std::_Exit(ended ? 4 : 3);
          for (;;) ::pause();
        },
        ::testing::ExitedWithCode(128 + SIGTERM), "");
    EXPECT_TRUE(Text(file) == "old" || Text(dir / "file.bak") == "old") << "the version replaced is lost";
    EXPECT_EQ(Text(file), "new");
    EXPECT_EQ(Text(dir / "file.bak"), "old") << "the version replaced is not the backup";
    EXPECT_EQ(DirectoryNames(dir.Path()), (std::vector<std::string>{"file", "file.bak"}));
  }
}

TEST(ReplacingFile, AnEndOnceTheNewFileBeganToTakeTheNameKeepsTheVersionReplaced) {
  ExpectAnEndOnceTheNewFileBeganToTakeTheNameKeepsTheVersionReplaced(true);
}

// Where names cannot be exchanged, the backup (a link, or a copy) is made
// before the rename: an end at either rename or right after it keeps the
// version replaced as well.
TEST(ReplacingFile, AnEndOnTheRoadWithoutExchangeKeepsTheVersionReplaced) {
  ExpectAnEndOnceTheNewFileBeganToTakeTheNameKeepsTheVersionReplaced(false);
}

// An end from another thread while the backup's copy is made again (the
// old file was written in place after its first copy was read, and the new
// file holds the name already) waits for that copy, which holds the only
// version written last that an end keeps: the backup holds it, and neither
// copy stays at a temporary name.
TEST(ReplacingFile, AnEndWhileTheBackupIsCopiedAgainKeepsTheVersionWrittenLast) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const TScratchDir dir;
  const auto file = dir / "file";
  std::ofstream(file) << "the first version";
  std::ofstream(dir / "file.bak") << "earlier";
  EXPECT_EXIT(
      {
        TRenameCalls::exchangeRefusal = EINVAL;
        TFileCalls::beforeLink = [](const char*, int) { return EPERM; };
        const int writer = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        bool written = false;
        bool ended = false;
        TRenameCalls::before = [&](const char* to) {
          if (!written && std::strcmp(to, "file") == 0) written = ::pwrite(writer, ", and more", 10, 17) == 10;
        };
        // The replacing write's own writes to a file are the copies'.
        TFileCalls::beforeWrite = [&](int fd, size_t) {
          struct stat status {};
          if (!written || ended || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return 0;
          ended = true;
          std::thread([] {
            platform::RemoveUnfinishedFiles();
            std::_Exit(128 + SIGTERM);
          }).detach();
          // Room for the end to begin while the copy is written.
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          return 0;
        };
        ReplaceWith(file.string(), "new", true);
        if (!ended) std::_Exit(3);  // the save never came to the moment
        for (;;) ::pause();
      },
      ::testing::ExitedWithCode(128 + SIGTERM), "");
  EXPECT_EQ(Text(file), "new");
  EXPECT_EQ(Text(dir / "file.bak"), "the first version, and more") << "the version written last is lost";
  EXPECT_EQ(DirectoryNames(dir.Path()), (std::vector<std::string>{"file", "file.bak"}));
}

// An end waits for the backup's name also while 16 other files of the process, as many as it notes, are written.
TEST(ReplacingFile, AnEndWhileManyFilesAreWrittenKeepsTheVersionReplaced) {
  GTEST_FLAG_SET(death_test_style, "fast");
  constexpr int kOtherFiles = 16;
  for (const bool exchange : {true, false}) {
    SCOPED_TRACE(exchange ? "names exchanged" : "names cannot be exchanged");
    const TScratchDir dir;
    const auto file = dir / "file";
    std::ofstream(file) << "old";
    std::ofstream(dir / "file.bak") << "earlier";
    EXPECT_EXIT(
        {
          platform::InstallTerminationHandler();
          platform::SetTerminationRequestCallback([] { platform::EndProcessAtOnce(platform::TProcessEnd::kCutShort); });
          if (!exchange) TRenameCalls::exchangeRefusal = EINVAL;
          const int directory = ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
          // The other files that the process writes meanwhile, each noted.
          platform::TUnfinishedFile others[kOtherFiles];
          for (int other = 0; other < kOtherFiles; ++other) {
            const std::string name = "other" + std::to_string(other);
            others[other].Reserve(directory, name);
            ::close(::openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
            others[other].Created();
          }
          TRenameCalls::before = [&](const char* to) {
            if (std::strcmp(to, "file.bak") == 0) ::raise(SIGTERM);
          };
          ReplaceWith(file.string(), "new", true);
          std::_Exit(3);  // the request outlived the save
        },
        ::testing::ExitedWithCode(128 + SIGTERM), "");
    EXPECT_EQ(Text(file), "new");
    EXPECT_EQ(Text(dir / "file.bak"), "old") << "the version replaced is not the backup";
    EXPECT_EQ(DirectoryNames(dir.Path()), (std::vector<std::string>{"file", "file.bak"}));
  }
}

}  // namespace
