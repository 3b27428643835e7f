// The replacing write's own steps: a stream without errors is synced,
// renamed over its target and the directory synced after the rename; any
// failure before the rename keeps the old file and removes the temporary;
// no step leaves a descriptor open or a stream in programs started
// meanwhile; a name the kernel would read otherwise is refused; a folder
// the caller may not read takes the file as open(2) writes it.
#include "platform/replacingFile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/directory_tree.h"
#include "testsupport/file_size_limit.h"
#include "testsupport/failing_calls.h"
#include "testsupport/file_calls.h"
#include "testsupport/rename_calls.h"
#include "replacingSupport.h"

namespace {

// A directory that takes the target's name right before the rename goes
// back to it where the file system exchanges names, and is then looked at
// as any file there; elsewhere the rename refuses it.
TEST(ReplacingFile, OnlyAStreamWithoutErrorsTakesTheTargetsPlaceAndItsNameIsSynced) {
  // When a directory takes the target's name.
  enum class TDirectory { kNever, kBeforeCommit, kAfterTheAccessIsGiven, kAtTheRename, kAtTheRenameNoExchange };
  struct Case {
    const char* what;
    bool breakStream;  // the descriptor refuses a write: only the error flag is left
    TDirectory targetIsDirectory;
    int fileSyncFails;  // this sync of the written file fails (the first, or the one after its access is given)
    bool directorySyncFails;
    int error;
    platform::TReplaceStep step;
  };
  const Case cases[] = {
      {"clean", false, TDirectory::kNever, 0, false, 0, platform::TReplaceStep::kWrite},
      {"error flag", true, TDirectory::kNever, 0, false, EIO, platform::TReplaceStep::kWrite},
      {"target is a directory when looked at again", false, TDirectory::kBeforeCommit, 0, false, EISDIR,
       platform::TReplaceStep::kResolve},
      {"target is a directory once the old file's access is given", false, TDirectory::kAfterTheAccessIsGiven, 0,
       false, EISDIR, platform::TReplaceStep::kResolve},
      {"target is a directory at the rename", false, TDirectory::kAtTheRename, 0, false, EISDIR,
       platform::TReplaceStep::kResolve},
      {"target is a directory at the rename, names cannot be exchanged", false, TDirectory::kAtTheRenameNoExchange, 0,
       false, EISDIR, platform::TReplaceStep::kRename},
      {"the sync of the written bytes fails", false, TDirectory::kNever, 1, false, EIO,
       platform::TReplaceStep::kWrite},
      {"the sync after the old file's access was given fails", false, TDirectory::kNever, 2, false, EIO,
       platform::TReplaceStep::kWrite},
      {"the directory's sync fails", false, TDirectory::kNever, 0, true, EIO, platform::TReplaceStep::kSyncDirectory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TBegunReplacement begun;
    const TScratchDir& dir = begun.dir;
    const std::filesystem::path& target = begun.target;
    platform::TReplacingFile& replacement = begun.replacement;
    platform::TReplaceStep& step = begun.step;
    std::FILE* stream = begun.stream;
    ASSERT_NE(stream, nullptr) << std::strerror(begun.error);
    EXPECT_EQ(replacement.TemporaryPath().parent_path(), dir.Path());
    std::fputs("new", stream);
    if (c.breakStream) {
      const int readOnly = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      ::dup2(readOnly, ::fileno(stream));
      ::close(readOnly);
      std::fflush(stream);
    }
    const auto makeDirectory = [&target] {
      std::filesystem::remove(target);
      std::filesystem::create_directory(target);
    };
    if (c.targetIsDirectory == TDirectory::kBeforeCommit) makeDirectory();
    // The last call that gives the temporary the old file's access.
    const TCallWatch watch([&](const char* call, TCallMoment moment) {
      if (c.targetIsDirectory == TDirectory::kAfterTheAccessIsGiven && std::strcmp(call, "fchmod") == 0 &&
          moment == TCallMoment::kAfter)
        makeDirectory();
    });
    const bool atTheRename =
        c.targetIsDirectory == TDirectory::kAtTheRename || c.targetIsDirectory == TDirectory::kAtTheRenameNoExchange;
    if (c.targetIsDirectory == TDirectory::kAtTheRenameNoExchange) TRenameCalls::exchangeRefusal = EINVAL;
    bool made = false;
    TRenameCalls::before = [&](const char*) {
      if (!atTheRename || made) return;
      made = true;
      makeDirectory();
    };
    std::vector<std::string> seenAtDirectorySync;
    TFileCalls::directorySync = [&] {
      seenAtDirectorySync.push_back(Text(target));
      if (!c.directorySyncFails) return 0;
      errno = EIO;
      return -1;
    };
    int fileSyncs = 0;
    TFileCalls::fileSync = [&](int fd) {
      if (++fileSyncs != c.fileSyncFails) return static_cast<int>(::syscall(SYS_fsync, fd));
      errno = EIO;
      return -1;
    };
    EXPECT_EQ(replacement.Commit(stream, step), c.error);
    TRenameCalls::before = nullptr;
    TRenameCalls::exchangeRefusal = 0;
    TFileCalls::directorySync = nullptr;
    TFileCalls::fileSync = nullptr;
    if (c.error != 0) {
      EXPECT_EQ(step, c.step);
    }
    const bool renamed = c.error == 0 || c.step == platform::TReplaceStep::kSyncDirectory;
    EXPECT_EQ(seenAtDirectorySync, renamed ? std::vector<std::string>{"new"} : std::vector<std::string>{});
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "a temporary was left";
    if (c.targetIsDirectory == TDirectory::kNever) {
      EXPECT_EQ(Text(target), renamed ? "new" : "old");
    }
  }
}

// The kernel reads a name up to its first NUL byte: a target whose text
// holds one names another file than its text, and its temporary is none of
// the rule (".save" for "save\0slot"): no cleanup knows it, and where a
// hidden file of that name is, every number reads as taken. Such a target
// is refused before anything is looked at or made.
TEST(ReplacingFile, ATargetWhoseTextHoldsANulIsRefused) {
  using namespace std::string_literals;
  struct Row {
    const char* what;
    std::string name;   // in the scratch directory
    std::string there;  // a file made there before, when not empty
  };
  const Row rows[] = {
      {"in the file's name", "save\0slot"s, ""},
      {"in the file's name, a hidden file there", "save\0slot"s, ".save"},
      {"in a directory's name", "sub\0dir/save"s, "sub/save"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const TScratchDir dir;
    std::ofstream(dir / "save") << "old";
    if (!row.there.empty()) {
      std::filesystem::create_directories((dir / row.there).parent_path());
      std::ofstream(dir / row.there) << "the user's";
    }
    const auto before = DirectoryTree(dir.Path());
    platform::TReplacingFile replacement;
    int error = 0;
    platform::TReplaceStep step = platform::TReplaceStep::kWrite;
    std::FILE* stream = replacement.Create(dir.Path().string() + "/" + row.name, 0666, error, step);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(error, EINVAL) << std::strerror(error);
    EXPECT_EQ(step, platform::TReplaceStep::kResolve);
    EXPECT_EQ(DirectoryTree(dir.Path()), before) << "a file was made outside the rule";
    if (stream != nullptr) replacement.Discard(stream);
  }
}

// Programs started while a replacement is written (a browser, say) inherit
// neither the temporary nor its lock.
TEST(ReplacingFile, TheStreamIsClosedInProgramsStartedMeanwhile) {
  const TScratchDir dir;
  platform::TReplacingFile replacement;
  int error = 0;
  platform::TReplaceStep step = platform::TReplaceStep::kWrite;
  std::FILE* stream = replacement.Create((dir / "target").string(), 0666, error, step);
  ASSERT_NE(stream, nullptr) << std::strerror(error);
  const int flags = ::fcntl(::fileno(stream), F_GETFD);
  replacement.Discard(stream);
  ASSERT_GE(flags, 0);
  EXPECT_NE(flags & FD_CLOEXEC, 0);
}

// No replacement leaves a descriptor open: one refused on the way to the
// file (a loop of links on the way, a link at the end that leads to one),
// one refused at each step that can fail, at the start or at the end, one
// given up, and one done, again and again.
TEST(ReplacingFile, NoStepLeavesADescriptorOpen) {
  const auto openDescriptors = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator());
  };
  const TScratchDir dir;
  const auto target = dir / "target";
  std::ofstream(target) << "old";
  std::filesystem::create_symlink("loop", dir / "loop");
  std::filesystem::create_symlink("loop/file", dir / "throughLoop");
  const auto before = openDescriptors();
  for (const auto& name : {target, dir / "loop/file", dir / "throughLoop"}) {
    for (const char* call : {"", "fgetxattr", "fchown", "fchmod", "fremovexattr"}) {
      for (const bool atCreate : {true, false}) {
        SCOPED_TRACE(testing::Message() << name << ", " << call << (atCreate ? " at the start" : " at the end"));
        for (int round = 0; round < 3; ++round) {
          std::optional<TFailingCall> failing;
          if (atCreate) failing.emplace(call, EIO);
          platform::TReplacingFile replacement;
          int error = 0;
          platform::TReplaceStep step = platform::TReplaceStep::kWrite;
          std::FILE* stream = replacement.Create(name.string(), 0666, error, step);
          if (!atCreate) failing.emplace(call, EIO);
          if (stream != nullptr && round == 2) replacement.Discard(stream);
          if (stream != nullptr && round != 2) replacement.Commit(stream, step);
        }
        EXPECT_EQ(openDescriptors(), before);
      }
    }
  }
}

// A directory that the caller may write and search but not read (0300)
// takes a new file, and has a file replaced, as open(2) with O_CREAT
// writes there; it can be neither listed nor synced. The temporaries that
// a killed save left there go all the same, tried by the names that a save
// running alone takes: the new file's and the backup's.
TEST(ReplacingFile, ADirectoryTheCallerMayNotReadTakesTheFileAsOpenWritesIt) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << "needs root to run as a user whom the directory's mode binds";
  const TScratchDir dir;
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  const auto directory = dir / "d";
  std::filesystem::create_directory(directory);
  MakeFile(directory / "old", "old", kNobodyUid, kNoGroupGid, 0644);
  for (const char* abandoned : {".old.0.tmp", ".old.1.tmp", ".new.3.tmp"})
    MakeFile(directory / abandoned, "abandoned", kNobodyUid, kNoGroupGid, 0600);
  ASSERT_EQ(::chown(directory.c_str(), kNobodyUid, kNoGroupGid), 0);
  ASSERT_EQ(::chmod(directory.c_str(), 0300), 0);
  for (const char* name : {"old", "new"}) {
    SCOPED_TRACE(name);
    const auto file = directory / name;
    EXPECT_EQ(RunAsUser(kNobodyUid, kNoGroupGid, [&] { return ReplaceWith(file.string(), "new"); }), 0);
    EXPECT_EQ(Text(file), "new");
  }
  ASSERT_EQ(::chmod(directory.c_str(), 0755), 0);
  EXPECT_EQ(DirectoryNames(directory), (std::vector<std::string>{"new", "old"}));
}

}  // namespace
