// The replacement's last steps: a stream without errors is synced, renamed
// over its target and the directory synced after the rename; any failure
// before the rename keeps the old file and removes the temporary. And what
// tells users apart: links in shared directories, owners and groups; the
// temporaries of long names; the stream in programs started meanwhile.
#include "platform/replacingFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "testsupport/directory_tree.h"
#include "testsupport/other_user.h"
#include "testsupport/scratch_dir.h"

namespace {

// Stands in for the sync of a directory while set; the C library offers no
// other place to see that sync or to make it fail as a device would.
std::function<int()> directorySync;

std::string Text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces `target` with `text`: 0 when it took the target's place, the
// errno when the name was refused on the way to the file, 254 when another
// step failed. Gives a child process its answer.
int ReplaceWith(const std::string& target, const char* text) {
  platform::TReplacingFile replacement;
  int error = 0;
  platform::TReplaceStep step = platform::TReplaceStep::kWrite;
  std::FILE* stream = replacement.Create(target, 0666, error, step);
  if (stream == nullptr) return step == platform::TReplaceStep::kResolve ? error : 254;
  std::fputs(text, stream);
  return replacement.Commit(stream, step) == 0 ? 0 : 254;
}

// A file with the given owner, group and permission.
void MakeFile(const std::filesystem::path& path, const char* text, uid_t owner, gid_t group, mode_t mode) {
  std::ofstream(path) << text;
  ASSERT_EQ(::chown(path.c_str(), owner, group), 0);
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

gid_t GroupOf(uid_t user) { return user == kRootUid ? kRootGid : kNoGroupGid; }

}  // namespace

// Every fsync of this test program comes here; all but a directory's go on
// to the kernel.
extern "C" int fsync(int fd) {
  struct stat status {};
  if (directorySync && ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) return directorySync();
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace {

TEST(ReplacingFile, OnlyAStreamWithoutErrorsTakesTheTargetsPlaceAndItsNameIsSynced) {
  struct Case {
    const char* what;
    bool breakStream;       // the descriptor refuses a write: only the error flag is left
    bool targetIsDirectory;  // by the time of the rename
    bool directorySyncFails;
    int error;
    platform::TReplaceStep step;
  };
  const Case cases[] = {
      {"clean", false, false, false, 0, platform::TReplaceStep::kWrite},
      {"error flag", true, false, false, EIO, platform::TReplaceStep::kWrite},
      {"target is a directory", false, true, false, EISDIR, platform::TReplaceStep::kRename},
      {"the directory's sync fails", false, false, true, EIO, platform::TReplaceStep::kSyncDirectory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TScratchDir dir;
    const auto target = dir / "target";
    std::ofstream(target) << "old";
    platform::TReplacingFile replacement;
    int error = 0;
    platform::TReplaceStep step = platform::TReplaceStep::kWrite;
    std::FILE* stream = replacement.Create(target.string(), 0666, error, step);
    ASSERT_NE(stream, nullptr) << std::strerror(error);
    EXPECT_EQ(replacement.TemporaryPath().parent_path(), dir.Path());
    std::fputs("new", stream);
    if (c.breakStream) {
      const int readOnly = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      ::dup2(readOnly, ::fileno(stream));
      ::close(readOnly);
      std::fflush(stream);
    }
    if (c.targetIsDirectory) {
      std::filesystem::remove(target);
      std::filesystem::create_directory(target);
    }
    std::vector<std::string> seenAtDirectorySync;
    directorySync = [&] {
      seenAtDirectorySync.push_back(Text(target));
      if (!c.directorySyncFails) return 0;
      errno = EIO;
      return -1;
    };
    EXPECT_EQ(replacement.Commit(stream, step), c.error);
    directorySync = nullptr;
    if (c.error != 0) {
      EXPECT_EQ(step, c.step);
    }
    const bool renamed = c.error == 0 || c.step == platform::TReplaceStep::kSyncDirectory;
    EXPECT_EQ(seenAtDirectorySync, renamed ? std::vector<std::string>{"new"} : std::vector<std::string>{});
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "a temporary was left";
    if (!c.targetIsDirectory) {
      EXPECT_EQ(Text(target), renamed ? "new" : "old");
    }
  }
}

// A link is followed as a kernel with protected links follows it, whatever
// the machine's setting: in a sticky world-writable directory only when it
// is the caller's or the directory owner's. Any other link there is refused
// before anything is created or removed (an abandoned temporary of the file
// it leads to stays), also when the caller's own link leads to it.
TEST(ReplacingFile, ALinkInASharedDirectoryIsFollowedOnlyWhenItIsTheCallersOrTheDirectoryOwners) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << "needs root to give links to two users and to run as either";
  constexpr uid_t root = kRootUid, nobody = kNobodyUid;
  struct Row {
    mode_t directoryMode;
    uid_t directoryOwner, linkOwner, caller;
    bool throughOwnLink;  // the target is the caller's link to the shared one
    bool refused;
  };
  const Row rows[] = {
      {01777, root, nobody, root, false, true},  {01777, root, nobody, root, true, true},
      {01777, nobody, root, nobody, false, true}, {01777, root, root, root, false, false},
      {01777, root, nobody, nobody, false, false}, {01777, root, root, nobody, false, false},
      {01777, nobody, nobody, root, false, false}, {00777, root, nobody, root, false, false},
      {01775, root, nobody, root, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "directory " << std::oct << row.directoryMode << std::dec << " of "
                                    << row.directoryOwner << ", link of " << row.linkOwner << ", caller "
                                    << row.caller << (row.throughOwnLink ? " through its own link" : ""));
    const TScratchDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    std::filesystem::create_directory(dir / "dest");
    ASSERT_EQ(::chmod((dir / "dest").c_str(), 0777), 0);
    MakeFile(dir / "dest/file", "old", root, root, 0666);
    MakeFile(dir / "dest/.file.0.tmp", "abandoned", root, root, 0644);
    std::filesystem::create_directory(dir / "shared");
    ASSERT_EQ(::chown((dir / "shared").c_str(), row.directoryOwner, GroupOf(row.directoryOwner)), 0);
    ASSERT_EQ(::chmod((dir / "shared").c_str(), row.directoryMode), 0);
    std::filesystem::create_symlink("../dest/file", dir / "shared/out.kes");
    ASSERT_EQ(::lchown((dir / "shared/out.kes").c_str(), row.linkOwner, GroupOf(row.linkOwner)), 0);
    std::filesystem::create_symlink("shared/out.kes", dir / "mine");
    ASSERT_EQ(::lchown((dir / "mine").c_str(), row.caller, GroupOf(row.caller)), 0);
    auto expected = DirectoryTree(dir.Path());
    if (!row.refused) {
      expected["dest/file"] = FileTreeEntry(0666, "new");
      expected.erase("dest/.file.0.tmp");
    }

    const std::string target = (dir / (row.throughOwnLink ? "mine" : "shared/out.kes")).string();
    EXPECT_EQ(RunAsUser(row.caller, GroupOf(row.caller), [&] { return ReplaceWith(target, "new"); }),
              row.refused ? EACCES : 0);
    EXPECT_EQ(DirectoryTree(dir.Path()), expected);
  }
}

// The new file keeps the old one's owner and group where the caller may give
// them; setuid and setgid stay only with the owner and the group they were
// set for. Each replacement writes: a write by a user who is not root makes
// the kernel drop those bits, so they are given only once the file is
// complete.
TEST(ReplacingFile, TheNewFileKeepsTheOwnerAndGroupThatTheCallerMayGiveIt) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << "needs root to own files of two users and to run as either";
  struct Row {
    const char* what;
    uid_t caller, owner;
    gid_t group;
    mode_t mode;
    uid_t newOwner;
    gid_t newGroup;
    mode_t newMode;
  };
  const Row rows[] = {
      {"root, a user's private file", kRootUid, kNobodyUid, kNoGroupGid, 0640, kNobodyUid, kNoGroupGid, 0640},
      {"root, a user's setuid program", kRootUid, kNobodyUid, kNoGroupGid, 06755, kNobodyUid, kNoGroupGid, 06755},
      {"a user, root's setuid program", kNobodyUid, kRootUid, kRootGid, 06755, kNobodyUid, kNoGroupGid, 0755},
      {"a user, root's program of the user's group", kNobodyUid, kRootUid, kNoGroupGid, 06755, kNobodyUid,
       kNoGroupGid, 02755},
      {"a user, the user's own setuid program", kNobodyUid, kNobodyUid, kNoGroupGid, 06755, kNobodyUid, kNoGroupGid,
       06755},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const TScratchDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    std::filesystem::create_directory(dir / "d");
    ASSERT_EQ(::chown((dir / "d").c_str(), kNobodyUid, kNoGroupGid), 0);
    const auto file = dir / "d/file";
    MakeFile(file, "old", row.owner, row.group, row.mode);

    EXPECT_EQ(RunAsUser(row.caller, GroupOf(row.caller), [&] { return ReplaceWith(file.string(), "new"); }), 0);
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, row.newOwner);
    EXPECT_EQ(status.st_gid, row.newGroup);
    EXPECT_EQ(status.st_mode & 07777, row.newMode) << std::oct << (status.st_mode & 07777);
    EXPECT_EQ(Text(file), "new");
  }
}

// Every name a directory entry can hold can be replaced: where the
// temporaries' rule would not fit, a shorter form of the name is used, and
// the cleanup takes such a temporary for its own target only, not for
// another long name that starts the same.
TEST(ReplacingFile, LongNamesGetTemporariesThatFitAndOnlyTheirOwnAreCleanedUp) {
  for (const size_t length : {245, 246, 248, 249, NAME_MAX}) {
    SCOPED_TRACE(testing::Message() << length << " bytes");
    const TScratchDir dir;
    const std::string start(length - 1, 'n');
    const std::filesystem::path target = dir / (start + "a"), other = dir / (start + "b");
    // The temporary each would get, then left as a save that ended on the
    // way leaves it.
    std::vector<std::filesystem::path> abandoned;
    for (const auto& name : {target, other}) {
      platform::TReplacingFile replacement;
      int error = 0;
      platform::TReplaceStep step = platform::TReplaceStep::kWrite;
      std::FILE* stream = replacement.Create(name.string(), 0666, error, step);
      ASSERT_NE(stream, nullptr) << std::strerror(error);
      abandoned.push_back(replacement.TemporaryPath());
      replacement.Discard(stream);
      std::ofstream(abandoned.back()) << "abandoned";
    }
    std::ofstream(target) << "old";

    EXPECT_EQ(ReplaceWith(target.string(), "new"), 0);
    EXPECT_EQ(Text(target), "new");
    EXPECT_FALSE(std::filesystem::exists(abandoned[0])) << "its own abandoned temporary stays";
    EXPECT_TRUE(std::filesystem::exists(abandoned[1])) << "another name's temporary was removed";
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

}  // namespace
