// The replacement's last steps: a stream without errors is synced, renamed
// over its target and the directory synced after the rename; any failure
// before the rename keeps the old file and removes the temporary. And what
// tells users apart: links and files in shared directories, owners, groups,
// permissions and ACLs, at every step and as the old file stands when it is
// replaced; the temporaries of long names; the stream in programs started
// meanwhile.
#include "platform/replacingFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "baselib/utf8decode.h"
#include "testsupport/access_list.h"
#include "testsupport/directory_tree.h"
#include "testsupport/failing_calls.h"
#include "testsupport/file_size_limit.h"
#include "testsupport/other_user.h"
#include "testsupport/rename_calls.h"
#include "testsupport/scratch_dir.h"

namespace {

// Stand in for the sync of a directory and of a regular file (`fd`) while
// set; the C library offers no other place to see a sync or to make it fail
// as a device would.
std::function<int()> directorySync;
std::function<int(int fd)> fileSync;
// Runs right before each linkat of this program, while set, with the name
// that the link is to take and its flags; an answer other than 0 is the
// errno that the call then fails with, as a kernel that refuses it would.
std::function<int(const char* to, int flags)> beforeLink;
std::string Text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The answer of ReplaceWith for a replacement refused when it began, at a
// step after the name was followed: nothing was written.
constexpr int kRefusedAtCreate = 250;

// Replaces `target` with `text`: 0 when it took the target's place, the
// errno when the name was refused on the way to the file, kRefusedAtCreate
// or 254 when another step failed at the start or at the end. With
// `backup`, the file replaced is kept as a backup, and an answer of 0 tells
// that it was made: where it was not, the answer is the backup's errno.
// Gives a child process its answer.
int ReplaceWith(const std::string& target, const char* text, bool backup = false) {
  platform::TReplacingFile replacement;
  int error = 0;
  platform::TReplaceStep step = platform::TReplaceStep::kWrite;
  std::FILE* stream = replacement.Create(target, 0666, error, step);
  if (stream == nullptr) return step == platform::TReplaceStep::kResolve ? error : kRefusedAtCreate;
  if (backup) replacement.KeepBackup();
  std::fputs(text, stream);
  if (replacement.Commit(stream, step) != 0) return 254;
  return replacement.BackupError();
}

// A file with the given owner, group and permission.
void MakeFile(const std::filesystem::path& path, const char* text, uid_t owner, gid_t group, mode_t mode) {
  std::ofstream(path) << text;
  ASSERT_EQ(::chown(path.c_str(), owner, group), 0);
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

gid_t GroupOf(uid_t user) { return user == kRootUid ? kRootGid : kNoGroupGid; }

// A scratch directory with the file "target" ("old", with the access ACL
// `access` unless it is empty), and its replacement begun: the stream, or
// null with the errno and the step.
struct TBegunReplacement {
  explicit TBegunReplacement(const TAcl& access = {}) {
    std::ofstream(target) << "old";
    if (!access.empty()) aclSet = SetAcl(target, kAccessAclAttribute, access) == 0;
    stream = replacement.Create(target.string(), 0666, error, step);
  }
  const TScratchDir dir;
  const std::filesystem::path target = dir / "target";
  platform::TReplacingFile replacement;
  int error = 0;
  platform::TReplaceStep step = platform::TReplaceStep::kWrite;
  std::FILE* stream = nullptr;
  bool aclSet = false;
};

}  // namespace

// While set, the system gives no random numbers, as an old kernel or a
// sandbox that filters the call gives none.
bool theSystemHasNoRandomNumbers = false;

extern "C" ssize_t getrandom(void* buffer, size_t size, unsigned flags) noexcept {
  if (!theSystemHasNoRandomNumbers) return static_cast<ssize_t>(::syscall(SYS_getrandom, buffer, size, flags));
  errno = ENOSYS;
  return -1;
}

// Every fsync of this test program comes here, and goes on to the kernel
// where no stand-in is set.
extern "C" int fsync(int fd) {
  struct stat status {};
  if (directorySync && ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) return directorySync();
  if (fileSync && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) return fileSync(fd);
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int linkat(int fromDirectory, const char* from, int toDirectory, const char* to, int flags) noexcept {
  if (const int refusal = beforeLink ? beforeLink(to, flags) : 0) {
    errno = refusal;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_linkat, fromDirectory, from, toDirectory, to, flags));
}

namespace {

TEST(ReplacingFile, OnlyAStreamWithoutErrorsTakesTheTargetsPlaceAndItsNameIsSynced) {
  // When a directory takes the target's name.
  enum class TDirectory { kNever, kBeforeCommit, kAfterTheAccessIsGiven, kAtTheRename };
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
       platform::TReplaceStep::kRename},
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
    TRenameCalls::before = [&](const char*) {
      if (c.targetIsDirectory == TDirectory::kAtTheRename && !std::filesystem::is_directory(target)) makeDirectory();
    };
    std::vector<std::string> seenAtDirectorySync;
    directorySync = [&] {
      seenAtDirectorySync.push_back(Text(target));
      if (!c.directorySyncFails) return 0;
      errno = EIO;
      return -1;
    };
    int fileSyncs = 0;
    fileSync = [&](int fd) {
      if (++fileSyncs != c.fileSyncFails) return static_cast<int>(::syscall(SYS_fsync, fd));
      errno = EIO;
      return -1;
    };
    EXPECT_EQ(replacement.Commit(stream, step), c.error);
    TRenameCalls::before = nullptr;
    directorySync = nullptr;
    fileSync = nullptr;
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

// A link is followed as a kernel with protected links follows it, whatever
// the machine's setting: in a sticky directory that the world or its group
// may write only when it is the caller's or the directory owner's, as the
// file's name and as a
// directory on the way to it. Any other link there is refused before
// anything is created or removed (an abandoned temporary of the file it
// leads to stays), also when the caller's own link leads to it.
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
      {01775, root, nobody, root, false, true},   {01770, root, nobody, root, false, true},
      {01755, root, nobody, root, false, false},
  };
  for (const bool onTheWay : {false, true}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(testing::Message() << "directory " << std::oct << row.directoryMode << std::dec << " of "
                                      << row.directoryOwner << ", link of " << row.linkOwner << ", caller "
                                      << row.caller << (row.throughOwnLink ? " through its own link" : "")
                                      << (onTheWay ? ", the link a directory on the way" : ", the link the file"));
      const TScratchDir dir;
      ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
      std::filesystem::create_directory(dir / "dest");
      ASSERT_EQ(::chmod((dir / "dest").c_str(), 0777), 0);
      MakeFile(dir / "dest/file", "old", root, root, 0666);
      MakeFile(dir / "dest/.file.0.tmp", "abandoned", root, root, 0644);
      std::filesystem::create_directory(dir / "shared");
      ASSERT_EQ(::chown((dir / "shared").c_str(), row.directoryOwner, GroupOf(row.directoryOwner)), 0);
      ASSERT_EQ(::chmod((dir / "shared").c_str(), row.directoryMode), 0);
      // On the way, an absolute link: the walk goes on from "/".
      const std::string linked = onTheWay ? "shared/out.d/file" : "shared/out.kes";
      if (onTheWay) {
        std::filesystem::create_directory_symlink(dir / "dest", dir / "shared/out.d");
      } else {
        std::filesystem::create_symlink("../dest/file", dir / "shared/out.kes");
      }
      const auto link = dir / (onTheWay ? "shared/out.d" : "shared/out.kes");
      ASSERT_EQ(::lchown(link.c_str(), row.linkOwner, GroupOf(row.linkOwner)), 0);
      std::filesystem::create_symlink(linked, dir / "mine");
      ASSERT_EQ(::lchown((dir / "mine").c_str(), row.caller, GroupOf(row.caller)), 0);
      auto expected = DirectoryTree(dir.Path());
      if (!row.refused) {
        expected["dest/file"] = FileTreeEntry(0666, "new");
        expected.erase("dest/.file.0.tmp");
      }

      const std::string target = (dir / (row.throughOwnLink ? "mine" : linked)).string();
      EXPECT_EQ(RunAsUser(row.caller, GroupOf(row.caller), [&] { return ReplaceWith(target, "new"); }),
                row.refused ? EACCES : 0)
          << "fs.protected_symlinks is " << Text("/proc/sys/fs/protected_symlinks");
      EXPECT_EQ(DirectoryTree(dir.Path()), expected);
    }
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
  for (const size_t length : {240, 241, 245, 246, 248, 249, NAME_MAX}) {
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

// The temporary a replacement of `target` creates, left as a save that
// ended on the way leaves it.
std::filesystem::path AbandonedTemporaryOf(const std::filesystem::path& target) {
  platform::TReplacingFile replacement;
  int error = 0;
  platform::TReplaceStep step = platform::TReplaceStep::kWrite;
  std::FILE* stream = replacement.Create(target.string(), 0666, error, step);
  if (stream == nullptr) return {};
  const std::filesystem::path temporary = replacement.TemporaryPath();
  replacement.Discard(stream);
  std::ofstream(temporary) << "abandoned";
  return temporary;
}

// A long name is cut between characters, since file systems that take only
// names of valid UTF-8 would refuse a temporary that ends in part of one:
// names of characters of two to four bytes, shifted so that each byte of a
// character falls at the cut in turn.
TEST(ReplacingFile, ALongNameIsCutBetweenCharacters) {
  for (const std::string character : {"\u00e9", "\u20ac", "\U0001d11e"}) {
    for (size_t shift = 0; shift < character.size(); ++shift) {
      SCOPED_TRACE(testing::Message() << character << " after " << shift << " bytes");
      const TScratchDir dir;
      std::string name(shift, 'a');
      while (name.size() + character.size() <= NAME_MAX) name += character;
      const std::string temporary = AbandonedTemporaryOf(dir / name).filename().string();
      EXPECT_LE(temporary.size(), size_t{NAME_MAX});
      EXPECT_TRUE(IsValidUtf8(temporary)) << temporary;
      std::ofstream(dir / name) << "old";
      EXPECT_EQ(ReplaceWith((dir / name).string(), "new"), 0);
      EXPECT_EQ(DirectoryNames(dir.Path()), std::vector<std::string>{name}) << "its abandoned temporary stays";
    }
  }
}

// Temporaries that earlier forms of the naming rule left behind go too: the
// whole name, used for names of up to 245 bytes while numbers had at most
// four digits, and for as long as a temporary with a one-digit number fit
// (up to 248 bytes) before that; a longer name cut at 228 bytes, between
// characters and, earlier, whatever character that split. Another target's
// temporaries stay.
TEST(ReplacingFile, TemporariesOfEarlierNamingRulesAreCleanedUp) {
  const std::string split = std::string(227, 'a') + "\u00e9" + std::string(20, 'b');
  struct Row {
    std::string name;
    size_t cut;  // where the earlier temporary cuts the name; 0 for none
  };
  const Row rows[] = {
      {std::string(241, 'n'), 0}, {std::string(245, 'n'), 0}, {std::string(246, 'n'), 0},
      {std::string(248, 'n'), 0}, {split, 227},                {split, 228},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.name.size() << " bytes, cut at " << row.cut);
    const TScratchDir dir;
    const std::string other = row.name.substr(0, row.name.size() - 1) + "c";
    std::vector<std::string> earlier;
    for (const std::string& name : {row.name, other}) {
      if (row.cut == 0) {
        earlier.push_back("." + name + ".3.tmp");
      } else {
        // The same hash and number after the earlier cut.
        const std::string now = AbandonedTemporaryOf(dir / name).filename().string();
        std::filesystem::remove(dir / now);
        earlier.push_back("." + name.substr(0, row.cut) + now.substr(now.find('~')));
      }
      std::ofstream(dir / earlier.back()) << "abandoned";
    }
    std::ofstream(dir / row.name) << "old";
    EXPECT_EQ(ReplaceWith((dir / row.name).string(), "new"), 0);
    EXPECT_EQ(Text(dir / row.name), "new");
    EXPECT_FALSE(std::filesystem::exists(dir / earlier[0])) << "its own earlier temporary stays";
    EXPECT_TRUE(std::filesystem::exists(dir / earlier[1])) << "another name's earlier temporary was removed";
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

// In a sticky directory that the world or its group may write the cleanup
// removes the abandoned temporaries of the caller and of the directory's
// owner only: a file of
// another user there that is named like one is that user's, whatever its
// name, and root would remove it. Elsewhere every abandoned one goes.
TEST(ReplacingFile, TheCleanupLeavesOtherUsersFilesInASharedDirectory) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << "needs root to own files of several users";
  constexpr uid_t root = kRootUid, nobody = kNobodyUid, third = 4008;
  struct Row {
    mode_t directoryMode;
    uid_t directoryOwner, temporaryOwner;
    bool removed;
  };
  const Row rows[] = {
      {01777, root, root, true},    {01777, root, nobody, false}, {01777, nobody, nobody, true},
      {01777, nobody, third, false}, {00777, root, nobody, true},  {01755, root, nobody, true},
      {01770, root, nobody, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "directory " << std::oct << row.directoryMode << std::dec << " of "
                                    << row.directoryOwner << ", temporary of " << row.temporaryOwner);
    const TScratchDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const auto shared = dir / "shared";
    std::filesystem::create_directory(shared);
    ASSERT_EQ(::chown(shared.c_str(), row.directoryOwner, GroupOf(row.directoryOwner)), 0);
    ASSERT_EQ(::chmod(shared.c_str(), row.directoryMode), 0);
    MakeFile(shared / "target", "old", root, root, 0644);
    MakeFile(shared / ".target.3.tmp", "abandoned", row.temporaryOwner, GroupOf(row.temporaryOwner), 0600);

    EXPECT_EQ(ReplaceWith((shared / "target").string(), "new"), 0);
    EXPECT_EQ(Text(shared / "target"), "new");
    EXPECT_EQ(std::filesystem::exists(shared / ".target.3.tmp"), !row.removed);
  }
}

// Another user who took every name of the rule that a save would try in
// turn, in a sticky world-writable directory, keeps no one from saving
// there: past a few taken numbers the temporary's number is random, also
// where the system call for random numbers fails. Such a temporary,
// abandoned, goes at the next replacement like any other.
TEST(ReplacingFile, NamesThatAnotherUserTookDoNotBlockASave) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << "needs root to own files of several users and to run as each";
  constexpr unsigned kNamesTaken = 10000;
  struct Row {
    uid_t caller, planter;
    bool randomNumbersFromTheCall;
  };
  const Row rows[] = {{kRootUid, kNobodyUid, true}, {kNobodyUid, 4008, true}, {kNobodyUid, 4008, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "caller " << row.caller << ", names taken by " << row.planter
                                    << (row.randomNumbersFromTheCall ? "" : ", the call for random numbers fails"));
    const TScratchDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const auto shared = dir / "shared";
    std::filesystem::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const auto target = shared / "target";
    MakeFile(target, "old", row.caller, GroupOf(row.caller), 0644);
    ASSERT_EQ(RunAsUser(row.planter, GroupOf(row.planter),
                        [&] {
                          for (unsigned number = 0; number < kNamesTaken; ++number) {
                            const auto name = shared / (".target." + std::to_string(number) + ".tmp");
                            const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                            if (fd < 0) return 1;
                            ::close(fd);
                          }
                          return 0;
                        }),
              0);

    theSystemHasNoRandomNumbers = !row.randomNumbersFromTheCall;
    EXPECT_EQ(RunAsUser(row.caller, GroupOf(row.caller),
                        [&] {
                          const auto abandoned = AbandonedTemporaryOf(target);
                          if (abandoned.empty()) return 1;
                          if (ReplaceWith(target.string(), "new") != 0) return 2;
                          return std::filesystem::exists(abandoned) ? 3 : 0;
                        }),
              0);
    theSystemHasNoRandomNumbers = false;
    EXPECT_EQ(Text(target), "new");
    EXPECT_EQ(DirectoryNames(shared).size(), kNamesTaken + 1) << "a name another user took was removed";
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

// A step that gives the new file what the old one had, failing as a file
// system that refuses it would, refuses the replacement: the old file stays,
// the temporary goes, and the step is named. Reading the old file's ACL
// fails before anything is created, or when the old file is looked at
// again at the end; a list that cannot be given is tried at the start,
// before anything is written.
TEST(ReplacingFile, AReplacementThatCannotCarryTheOldFilesAccessOverIsRefused) {
  const TAcl access = {{ACL_USER_OBJ, 6}, {ACL_USER, 4, 4321}, {ACL_GROUP_OBJ, 4}, {ACL_MASK, 4}, {ACL_OTHER, 0}};
  struct Case {
    const char* call;
    int error;
    bool withAcl;     // the old file has an access ACL
    bool fromCommit;  // the call fails only once the replacement is begun
    platform::TReplaceStep step;
  };
  const Case cases[] = {
      {"fgetxattr", EIO, false, false, platform::TReplaceStep::kAccessList},
      {"fgetxattr", EIO, false, true, platform::TReplaceStep::kAccessList},
      {"fchown", EIO, false, false, platform::TReplaceStep::kOwnerAndMode},
      {"fchmod", EROFS, false, false, platform::TReplaceStep::kOwnerAndMode},
      {"fremovexattr", EPERM, false, false, platform::TReplaceStep::kAccessList},
      {"fsetxattr", ENOSPC, true, false, platform::TReplaceStep::kAccessList},
      {"fsetxattr", ENOSPC, true, true, platform::TReplaceStep::kAccessList},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.call << (c.withAcl ? ", an old file with an ACL" : "")
                                    << (c.fromCommit ? ", at the end" : ""));
    std::optional<TFailingCall> failing;
    if (!c.fromCommit) failing.emplace(c.call, c.error);
    TBegunReplacement begun(c.withAcl ? access : TAcl{});
    if (c.withAcl && !begun.aclSet) {
      if (begun.stream != nullptr) begun.replacement.Discard(begun.stream);
      continue;  // the file system keeps no ACLs
    }
    const bool atCreate =
        (std::strcmp(c.call, "fgetxattr") == 0 || std::strcmp(c.call, "fsetxattr") == 0) && !c.fromCommit;
    EXPECT_EQ(begun.stream == nullptr, atCreate);
    if (c.fromCommit) failing.emplace(c.call, c.error);
    if (begun.stream != nullptr) {
      std::fputs("new", begun.stream);
      begun.error = begun.replacement.Commit(begun.stream, begun.step);
    }
    EXPECT_EQ(begun.error, c.error);
    EXPECT_EQ(begun.step, c.step);
    EXPECT_EQ(DirectoryNames(begun.dir.Path()), std::vector<std::string>{"target"});
    EXPECT_EQ(Text(begun.target), "old");
  }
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

// The people whose access to a replaced file is compared before and after,
// each in one group. None of them needs an entry in the user database: a
// child process takes the ids.
struct TPerson {
  const char* name;
  uid_t uid;
  gid_t gid;
};
constexpr gid_t kFileGroup = 4100, kNamedGroup = 4200;
constexpr TPerson kOwner{"the owner", 4001, 4001};
constexpr TPerson kGroupMember{"a member of the file's group", 4002, kFileGroup};
constexpr TPerson kOwnersGroupMember{"a member of the owner's group", 4003, 4001};
constexpr TPerson kNamedUser{"the named user", 4004, 4004};
constexpr TPerson kNamedGroupMember{"a member of the named group", 4005, kNamedGroup};
constexpr TPerson kStranger{"a stranger", 4006, 4006};
constexpr uid_t kDirectoryOwner = 4007;
constexpr TPerson kPeople[] = {kOwner, kGroupMember, kOwnersGroupMember, kNamedUser, kNamedGroupMember, kStranger};

// What each person may do with `file`, as the kernel answers their opens:
// "r" and "w", or "-".
std::map<std::string, std::string> AccessOfEach(const std::filesystem::path& file) {
  std::map<std::string, std::string> access;
  for (const TPerson& person : kPeople) {
    const int rights = RunAsUser(person.uid, person.gid, [&] {
      int granted = 0;
      for (const int flags : {O_RDONLY, O_WRONLY}) {
        const int fd = ::open(file.c_str(), flags | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0) granted |= flags == O_RDONLY ? 1 : 2;
        if (fd >= 0) ::close(fd);
      }
      return granted;
    });
    const char* const kRights[] = {"-", "r", "w", "rw"};
    access[person.name] = rights >= 0 && rights <= 3 ? kRights[rights] : "?";
  }
  return access;
}

// What each person but the one with `except` as uid may do, as `access`
// tells, beyond what `allowed` gave them, a line each.
std::vector<std::string> Beyond(const std::map<std::string, std::string>& access,
                                const std::map<std::string, std::string>& allowed, uid_t except) {
  std::vector<std::string> beyond;
  for (const TPerson& person : kPeople) {
    if (person.uid == except) continue;
    const std::string& was = allowed.at(person.name);
    const std::string& is = access.at(person.name);
    for (const char right : is)
      if (right != '-' && was.find(right) == std::string::npos)
        beyond.push_back(std::string(person.name) + " may " + right + " (the old file: " + was + ", this: " + is + ")");
  }
  return beyond;
}

// The same for `file` as each person opens it.
std::vector<std::string> GrantedBeyond(const std::filesystem::path& file,
                                       const std::map<std::string, std::string>& allowed, uid_t except) {
  return Beyond(AccessOfEach(file), allowed, except);
}

// The temporary that a replacement of "file" in `directory` writes.
std::filesystem::path TemporaryIn(const std::filesystem::path& directory) {
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    if (entry.path().filename().string().rfind(".file.", 0) == 0) return entry.path();
  return {};
}

// Stops a replacement in `directory` around every call that sets its
// temporary's owner, mode or ACL, and finds what the temporary grants
// anyone but its owner beyond what `allowed` gave them: after the call, as
// each person opens it; and inside the call, where a file system may show
// the new mode with the old list or the new list with the old mode (tmpfs
// shows a list's mode before the list), as the kernel's check would judge
// each, a model that must agree with the opens after the call. In a child
// that RunAsUser started with root at hand, it looks at the temporary as
// root's child, whoever the caller is.
class TStepWatch {
 public:
  TStepWatch(std::filesystem::path directory, std::map<std::string, std::string> allowed)
      : directory_(std::move(directory)), allowed_(std::move(allowed)) {}

  // A line for each right granted beyond, and at which call.
  const std::vector<std::string>& Beyond() const { return beyond_; }
  // How many calls the temporary was looked at after.
  int Stops() const { return stops_; }

 private:
  // What each person may do by the model, with the mode's permission bits
  // and the list (none when empty) apart.
  static std::map<std::string, std::string> ModelAccess(mode_t mode, const TAcl& acl, const struct stat& file) {
    std::map<std::string, std::string> access;
    for (const TPerson& person : kPeople) {
      std::string rights;
      for (const uint16_t right : {ACL_READ, ACL_WRITE})
        if (KernelGrants(mode, acl, file.st_uid, file.st_gid, person.uid, {person.gid}, right))
          rights += right == ACL_READ ? "r" : "w";
      access[person.name] = rights.empty() ? "-" : rights;
    }
    return access;
  }

  void Look(const char* call, TCallMoment moment) {
    if (std::strcmp(call, "getxattr") == 0 || std::strcmp(call, "fgetxattr") == 0) return;
    const TRootForAWhile root;
    const auto temporary = TemporaryIn(directory_);
    struct stat status {};
    const bool found = root.Rooted() && !temporary.empty() && ::stat(temporary.c_str(), &status) == 0;
    const mode_t mode = status.st_mode & 0777;
    const TAcl acl = found ? AclEntries(AclAttribute(temporary, kAccessAclAttribute)) : TAcl();
    if (moment == TCallMoment::kBefore) {
      before_ = {found, mode, acl};
      return;
    }
    const std::string after = std::string("after ") + call;
    if (!found) {
      beyond_.push_back(after + ": no temporary to look at");
      return;
    }
    ++stops_;
    const auto access = AccessOfEach(temporary);
    for (const std::string& line : ::Beyond(access, allowed_, status.st_uid)) beyond_.push_back(after + ", " + line);
    if (ModelAccess(mode, acl, status) != access) beyond_.push_back(after + ": the model sees other rights than the opens");
    // Where the call changed only one of them, each half is the state before
    // or after it: the one before was there before the call.
    if (!before_.found || before_.mode == mode || AclBytes(before_.acl) == AclBytes(acl)) return;
    const std::string inside = std::string("inside ") + call;
    for (const std::string& line : ::Beyond(ModelAccess(mode, before_.acl, status), allowed_, status.st_uid))
      beyond_.push_back(inside + ", the new mode with the old list: " + line);
    for (const std::string& line : ::Beyond(ModelAccess(before_.mode, acl, status), allowed_, status.st_uid))
      beyond_.push_back(inside + ", the new list with the old mode: " + line);
  }

  struct TState {
    bool found = false;
    mode_t mode = 0;
    TAcl acl;
  };

  const std::filesystem::path directory_;
  const std::map<std::string, std::string> allowed_;
  std::vector<std::string> beyond_;
  int stops_ = 0;
  TState before_;
  const TCallWatch watch_{[this](const char* call, TCallMoment moment) { Look(call, moment); }};
};

// Nobody but the new file's owner may do anything with it that the old file
// denied them, whoever replaces it, at any step: the temporary is looked at
// as each person after every call that sets its owner, mode or ACL, the
// caller's own rights in effect for the replacement. Where the caller may
// keep the owner and
// the group (root, or the owner in the file's group) everyone keeps exactly
// what they had, the ACL, setuid and setgid included. Each row runs for
// root, for the file's owner in its group and outside it, and for a member
// of the file's group who may write the directory. In a sticky
// world-writable directory a file of neither the caller nor the directory's
// owner is refused and stays as it was.
TEST(ReplacingFile, TheNewFileGrantsNoOneWhatTheOldOneDenied) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << "needs root to own files of several users and to open them as each";
  const TScratchDir dir;
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  if (!FileSystemKeepsAcls(dir.Path())) GTEST_SKIP() << "the file system of " << dir.Path() << " keeps no ACLs";
  constexpr uint16_t r = ACL_READ, w = ACL_WRITE, x = ACL_EXECUTE;
  struct Row {
    const char* what;
    mode_t mode;
    uid_t fileOwner;
    TAcl access;            // none when empty
    TAcl directoryDefault;  // none when empty
    uid_t directoryOwner;
    mode_t directoryMode;
  };
  const TAcl defaultGrant = {{ACL_USER_OBJ, r | w | x},
                             {ACL_USER, r | w, kStranger.uid},
                             {ACL_GROUP_OBJ, r | x},
                             {ACL_GROUP, r | w, kOwnersGroupMember.gid},
                             {ACL_MASK, r | w | x},
                             {ACL_OTHER, 0}};
  const Row rows[] = {
      {"a permission", 0640, kOwner.uid, {}, {}, kOwner.uid, 0775},
      {"others may read, the group not", 0604, kOwner.uid, {}, {}, kOwner.uid, 0775},
      {"the owner may do less than others", 0446, kOwner.uid, {}, {}, kOwner.uid, 0775},
      {"setuid and setgid", 06750, kOwner.uid, {}, {}, kOwner.uid, 0775},
      {"an ACL that grants",
       0640,
       kOwner.uid,
       {{ACL_USER_OBJ, r | w},
        {ACL_USER, r, kNamedUser.uid},
        {ACL_GROUP_OBJ, r},
        {ACL_GROUP, r | w, kNamedGroup},
        {ACL_MASK, r | w},
        {ACL_OTHER, 0}},
       {},
       kOwner.uid,
       0775},
      {"an ACL that denies",
       0644,
       kOwner.uid,
       {{ACL_USER_OBJ, r | w}, {ACL_USER, 0, kNamedUser.uid}, {ACL_GROUP_OBJ, r}, {ACL_MASK, r}, {ACL_OTHER, r}},
       {},
       kOwner.uid,
       0775},
      {"an ACL that denies a group what others may",
       0644,
       kOwner.uid,
       {{ACL_USER_OBJ, r | w}, {ACL_GROUP_OBJ, r}, {ACL_GROUP, 0, kOwnersGroupMember.gid}, {ACL_MASK, r}, {ACL_OTHER, r}},
       {},
       kOwner.uid,
       0775},
      {"an ACL whose mask is narrower than the group",
       0640,
       kOwner.uid,
       {{ACL_USER_OBJ, r | w}, {ACL_USER, r | w, kNamedUser.uid}, {ACL_GROUP_OBJ, r | w}, {ACL_MASK, r}, {ACL_OTHER, 0}},
       {},
       kOwner.uid,
       0775},
      {"an ACL that denies the owning group what the mask grants",
       0640,
       kOwner.uid,
       {{ACL_USER_OBJ, r | w}, {ACL_GROUP_OBJ, 0}, {ACL_GROUP, r, kNamedGroup}, {ACL_MASK, r}, {ACL_OTHER, 0}},
       {},
       kOwner.uid,
       0775},
      {"an ACL that denies a user what others may, whose mask the owner has nothing of",
       0424,
       kOwner.uid,
       {{ACL_USER_OBJ, r}, {ACL_USER, 0, kNamedUser.uid}, {ACL_GROUP_OBJ, w}, {ACL_MASK, w}, {ACL_OTHER, r}},
       {},
       kOwner.uid,
       0775},
      {"an ACL that denies the group and grants a user",
       0600,
       kOwner.uid,
       {{ACL_USER_OBJ, r | w}, {ACL_USER, r, kNamedUser.uid}, {ACL_GROUP_OBJ, 0}, {ACL_MASK, r}, {ACL_OTHER, 0}},
       {},
       kOwner.uid,
       0775},
      {"a default ACL on the directory", 0640, kOwner.uid, {}, defaultGrant, kOwner.uid, 0775},
      {"a default ACL on the directory and an ACL",
       0640,
       kOwner.uid,
       {{ACL_USER_OBJ, r | w}, {ACL_USER, r, kNamedUser.uid}, {ACL_GROUP_OBJ, r}, {ACL_MASK, r}, {ACL_OTHER, 0}},
       defaultGrant,
       kOwner.uid,
       0775},
      {"a sticky directory, a file of neither root nor the directory's owner", 0600, kOwner.uid, {}, {},
       kDirectoryOwner, 01777},
      {"a sticky directory, its owner's file", 0640, kOwner.uid, {}, {}, kOwner.uid, 01777},
      {"a sticky directory, root's file", 0640, kRootUid, {}, {}, kDirectoryOwner, 01777},
      {"a sticky directory its group may write, root's file", 0640, kRootUid, {}, {}, kDirectoryOwner, 01770},
  };
  for (const Row& row : rows) {
    // The same for every caller: each starts from the same files.
    std::map<std::string, std::string> accessBefore;
    std::vector<TPerson> callers = {{"root", kRootUid, kRootGid}};
    if (row.fileOwner != kRootUid) {
      callers.push_back({"the owner, in the file's group", row.fileOwner, kFileGroup});
      callers.push_back({"the owner, outside the file's group", row.fileOwner, kOwner.gid});
    }
    callers.push_back(kGroupMember);
    for (const TPerson& caller : callers) {
      SCOPED_TRACE(testing::Message() << row.what << "; replaced by " << caller.name);
      const auto directory = dir / "d";
      std::filesystem::remove_all(directory);
      std::filesystem::create_directory(directory);
      ASSERT_EQ(::chown(directory.c_str(), row.directoryOwner, kFileGroup), 0);
      ASSERT_EQ(::chmod(directory.c_str(), row.directoryMode), 0);
      if (!row.directoryDefault.empty()) {
        ASSERT_EQ(SetAcl(directory, kDefaultAclAttribute, row.directoryDefault), 0);
      }
      const auto file = directory / "file";
      MakeFile(file, "old", row.fileOwner, kFileGroup, row.mode);
      // The directory's default ACL gave the old file one as well.
      if (row.access.empty()) ::removexattr(file.c_str(), kAccessAclAttribute);
      if (!row.access.empty()) {
        ASSERT_EQ(SetAcl(file, kAccessAclAttribute, row.access), 0);
      }
      ASSERT_EQ(AclAttribute(file, kAccessAclAttribute).empty(), row.access.empty());
      struct stat before {};
      ASSERT_EQ(::stat(file.c_str(), &before), 0);
      const std::string aclBefore = AclAttribute(file, kAccessAclAttribute);
      if (accessBefore.empty()) accessBefore = AccessOfEach(file);

      // Refused as planted; or, for a caller who is not root, at the start
      // as the kernel's own rule on removing another user's file there
      // would refuse the rename (EPERM), before anything is written.
      const bool shared = (row.directoryMode & S_ISVTX) != 0 && (row.directoryMode & (S_IWOTH | S_IWGRP)) != 0 &&
                          row.fileOwner != caller.uid;
      const bool planted = shared && row.fileOwner != row.directoryOwner;
      const bool refused = planted || (shared && caller.uid != kRootUid && caller.uid != row.directoryOwner);
      const bool keepsOwner = caller.uid == kRootUid || caller.uid == row.fileOwner;
      const bool keepsGroup = caller.uid == kRootUid || caller.gid == kFileGroup;
      // The child's answers beyond ReplaceWith's.
      constexpr int kGrantedBeyond = 253, kNoStop = 252;
      const int answer = RunAsUser(
          caller.uid, caller.gid,
          [&] {
            const TStepWatch steps(directory, accessBefore);
            const int replaced = ReplaceWith(file.string(), "new");
            for (const std::string& line : steps.Beyond()) std::fprintf(stderr, "%s\n", line.c_str());
            if (!steps.Beyond().empty()) return kGrantedBeyond;
            return replaced != EACCES && replaced != EPERM && steps.Stops() == 0 ? kNoStop : replaced;
          },
          true);
      EXPECT_EQ(answer, planted ? EACCES : refused ? EPERM : 0)
          << (answer == kGrantedBeyond ? "a step granted more than the old file (above)"
              : answer == kNoStop      ? "no step was looked at"
                                       : "");
      EXPECT_EQ(Text(file), refused ? "old" : "new");
      EXPECT_EQ(DirectoryNames(directory), std::vector<std::string>{"file"});
      struct stat after {};
      ASSERT_EQ(::stat(file.c_str(), &after), 0);
      if (refused || (keepsOwner && keepsGroup)) {
        EXPECT_EQ(AccessOfEach(file), accessBefore);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777) << std::oct << (after.st_mode & 07777);
        EXPECT_EQ(AclAttribute(file, kAccessAclAttribute), aclBefore);
        continue;
      }
      EXPECT_EQ(after.st_uid, keepsOwner ? row.fileOwner : caller.uid);
      EXPECT_EQ(after.st_gid, keepsGroup ? kFileGroup : caller.gid);
      EXPECT_EQ(after.st_mode & S_ISUID, keepsOwner ? before.st_mode & S_ISUID : 0);
      EXPECT_EQ(after.st_mode & S_ISGID, keepsGroup ? before.st_mode & S_ISGID : 0);
      EXPECT_EQ(GrantedBeyond(file, accessBefore, caller.uid), std::vector<std::string>{});
    }
  }
}

// What a replaced file's access comes down to: owner, group, mode and
// access ACL.
struct TFileAccess {
  uid_t owner;
  gid_t group;
  mode_t mode;
  std::string acl;
  bool operator==(const TFileAccess&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TFileAccess& access) {
  out << "owner " << access.owner << ", group " << access.group << ", mode " << std::oct << access.mode << ", ACL"
      << std::hex;
  for (const char byte : access.acl) out << " " << (static_cast<unsigned char>(byte) >> 4) << (byte & 0xf);
  return out << std::dec;
}

TFileAccess AccessOf(const std::filesystem::path& file) {
  struct stat status {};
  if (::lstat(file.c_str(), &status) != 0) return {};
  return {status.st_uid, status.st_gid, status.st_mode & 07777, AclAttribute(file, kAccessAclAttribute)};
}

// The new file takes what the old file grants when it is replaced, not what
// it granted when the replacement began: a save or a long pack is written
// while the file's owner may change it. A file that took the name by then is
// judged as the first was: a link, a directory, a FIFO or a file planted in
// a sticky world-writable directory is refused and stays. A name that fell
// free takes the temporary as it was made, private to the caller; a file
// that came meanwhile is taken on. Each step of the end is looked at as in
// the test above, against what holds the name by then.
TEST(ReplacingFile, TheNewFileTakesWhatTheOldOneGrantsWhenItIsReplaced) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << "needs root to give files to several users and to open them as each";
  const TScratchDir dir;
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  if (!FileSystemKeepsAcls(dir.Path())) GTEST_SKIP() << "the file system of " << dir.Path() << " keeps no ACLs";
  constexpr uint16_t r = ACL_READ, w = ACL_WRITE;
  const TAcl wide = {{ACL_USER_OBJ, r | w},     {ACL_USER, r, kNamedUser.uid}, {ACL_GROUP_OBJ, r},
                     {ACL_GROUP, r, kNamedGroup}, {ACL_MASK, r},                 {ACL_OTHER, r}};
  TAcl narrower = wide;
  narrower.erase(narrower.begin() + 1);  // the named user's entry
  using TChange = std::function<void(const std::filesystem::path& file)>;
  const auto replaceBy = [](const TChange& make) {
    return [make](const std::filesystem::path& file) {
      std::filesystem::remove(file);
      make(file);
    };
  };
  struct Row {
    const char* what;
    bool oldFileAtCreate;
    mode_t directoryMode;
    TChange change;  // between Create and Commit
    int error;       // 0: replaced
  };
  const Row rows[] = {
      {"its owner made it private", true, 0775, [](const auto& file) { ::chmod(file.c_str(), 0600); }, 0},
      {"an entry taken from its ACL", true, 0775,
       [&](const auto& file) { SetAcl(file, kAccessAclAttribute, narrower); }, 0},
      {"its ACL removed", true, 0775, [](const auto& file) { ::removexattr(file.c_str(), kAccessAclAttribute); }, 0},
      {"given to another owner and group", true, 0775,
       [](const auto& file) { ::chown(file.c_str(), kStranger.uid, kNamedGroup); }, 0},
      {"made setuid and setgid", true, 0775, [](const auto& file) { ::chmod(file.c_str(), 06644); }, 0},
      {"removed", true, 0775, [](const auto& file) { std::filesystem::remove(file); }, 0},
      {"made while the new file was written", false, 0775,
       [](const auto& file) { MakeFile(file, "old", kOwner.uid, kFileGroup, 0600); }, 0},
      {"replaced by a link", true, 0775,
       replaceBy([](const auto& file) { std::filesystem::create_symlink("elsewhere", file); }), ELOOP},
      {"replaced by a directory", true, 0775,
       replaceBy([](const auto& file) { std::filesystem::create_directory(file); }), EISDIR},
      {"replaced by a FIFO", true, 0775, replaceBy([](const auto& file) { ::mkfifo(file.c_str(), 0644); }), EINVAL},
      {"replaced by another user's file in a sticky world-writable directory", true, 01777,
       replaceBy([](const auto& file) { MakeFile(file, "planted", kStranger.uid, kStranger.gid, 0644); }), EACCES},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const auto directory = dir / "d";
    std::filesystem::remove_all(directory);
    std::filesystem::create_directory(directory);
    ASSERT_EQ(::chown(directory.c_str(), kOwner.uid, kFileGroup), 0);
    ASSERT_EQ(::chmod(directory.c_str(), row.directoryMode), 0);
    const auto file = directory / "file";
    if (row.oldFileAtCreate) {
      MakeFile(file, "old", kOwner.uid, kFileGroup, 0644);
      ASSERT_EQ(SetAcl(file, kAccessAclAttribute, wide), 0);
    }
    platform::TReplacingFile replacement;
    int error = 0;
    platform::TReplaceStep step = platform::TReplaceStep::kWrite;
    std::FILE* stream = replacement.Create(file.string(), 0666, error, step);
    ASSERT_NE(stream, nullptr) << std::strerror(error);
    std::fputs("new", stream);
    row.change(file);
    struct stat changed {};
    const bool taken = ::lstat(file.c_str(), &changed) == 0 && S_ISREG(changed.st_mode) && row.error == 0;
    const TFileAccess expected = taken ? AccessOf(file) : TFileAccess{kRootUid, kRootGid, 0600, ""};
    std::map<std::string, std::string> allowed;
    for (const TPerson& person : kPeople) allowed[person.name] = "-";
    if (taken) allowed = AccessOfEach(file);

    const TStepWatch steps(directory, allowed);
    EXPECT_EQ(replacement.Commit(stream, step), row.error);
    EXPECT_EQ(steps.Beyond(), std::vector<std::string>{});
    EXPECT_EQ(steps.Stops() > 0, taken) << steps.Stops() << " steps looked at";
    EXPECT_EQ(DirectoryNames(directory), std::vector<std::string>{"file"});
    struct stat after {};
    ASSERT_EQ(::lstat(file.c_str(), &after), 0);
    if (row.error != 0) {
      EXPECT_EQ(step, platform::TReplaceStep::kResolve);
      EXPECT_EQ(after.st_ino, changed.st_ino) << "what holds the name was replaced";
      continue;
    }
    EXPECT_EQ(Text(file), "new");
    EXPECT_EQ(AccessOf(file), expected);
  }
}

// The old file's owner, group, permission and ACL come from one file as it
// stands at one moment, also when it changes while they are read: another
// file takes its name, at the start (the end then takes on the file that
// holds the name) or at the end; or its owner takes setuid away between the
// read of its status and of its ACL. The new file takes on the file that
// holds the name after the change, in whole.
TEST(ReplacingFile, TheOldFilesOwnerModeAndAclComeFromOneFile) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << "needs root to give files to several users";
  const TScratchDir dir;
  if (!FileSystemKeepsAcls(dir.Path())) GTEST_SKIP() << "the file system of " << dir.Path() << " keeps no ACLs";
  constexpr uint16_t r = ACL_READ, w = ACL_WRITE;
  const auto file = dir / "file", second = dir / "second";
  const auto swap = [&] { std::filesystem::rename(second, file); };
  const auto takeSetuidAway = [&] {
    struct stat status {};
    if (::stat(file.c_str(), &status) == 0) ::chmod(file.c_str(), status.st_mode & 07777 & ~S_ISUID);
  };
  struct Row {
    const char* what;
    int changeAt;  // before this read of an ACL attribute (each list is read in two)
    std::function<void()> change;
  };
  const Row rows[] = {
      {"another file takes the name at the start", 1, swap},
      {"another file takes the name at the end", 3, swap},
      {"setuid taken away at the end", 3, takeSetuidAway},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    MakeFile(file, "old", kOwner.uid, kFileGroup, 04750);
    ASSERT_EQ(SetAcl(file, kAccessAclAttribute,
                     {{ACL_USER_OBJ, r | w}, {ACL_USER, r, kNamedUser.uid}, {ACL_GROUP_OBJ, r}, {ACL_MASK, r}, {ACL_OTHER, 0}}),
              0);
    MakeFile(second, "second", kStranger.uid, kNamedGroup, 04604);
    ASSERT_EQ(SetAcl(second, kAccessAclAttribute,
                     {{ACL_USER_OBJ, r | w}, {ACL_GROUP_OBJ, 0}, {ACL_GROUP, r, kOwnersGroupMember.gid}, {ACL_MASK, r},
                      {ACL_OTHER, r}}),
              0);
    std::optional<TFileAccess> expected;
    int reads = 0;
    {
      const TCallWatch watch([&](const char* call, TCallMoment moment) {
        if (std::strcmp(call, "fgetxattr") != 0 || moment != TCallMoment::kBefore || ++reads != row.changeAt) return;
        row.change();
        expected = AccessOf(file);
      });
      EXPECT_EQ(ReplaceWith(file.string(), "new"), 0);
    }
    ASSERT_TRUE(expected.has_value()) << reads << " reads of an ACL attribute";
    EXPECT_EQ(Text(file), "new");
    EXPECT_EQ(AccessOf(file), *expected);
    std::filesystem::remove(second);
  }
}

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
// from being replaced: where it is not known, a plain rename puts the file
// in place; on a file system that has no hard links either (one that
// answers EPERM to a link, as FAT and many FUSE file systems do), a new
// file is made where open(2) with O_CREAT makes one.
TEST(ReplacingFile, AFreeNameIsTakenWhereTheRenameThatKeepsItIsNotKnown) {
  for (const int linkRefusal : {0, EPERM})
  for (const int refusal : {EINVAL, ENOSYS}) {
    SCOPED_TRACE(testing::Message() << std::strerror(refusal) << (linkRefusal != 0 ? ", no hard links" : ""));
    const TScratchDir dir;
    const auto file = dir / "file";
    TRenameCalls::renameat2Refusal = refusal;
    beforeLink = [&](const char*, int) { return linkRefusal; };
    const int answer = ReplaceWith(file.string(), "new");
    beforeLink = nullptr;
    TRenameCalls::renameat2Refusal = 0;
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(Text(file), "new");
    EXPECT_EQ(DirectoryNames(dir.Path()), std::vector<std::string>{"file"});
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
          beforeLink = [&](const char*, int) { return row.linkRefusal; };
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

// In a user namespace every user it cannot name shows as the same overflow
// id (65534): the owner of a shared directory like /tmp and another user
// who planted a link or a file there look alike, and the kernel, which
// tells them apart, never sees the link that is followed here. Such an
// owner is nobody's: a sandbox that maps only its user's own id (as desktop
// sandboxes do) refuses them as the same user outside it does.
TEST(ReplacingFile, ALinkOrAFileOfAnOwnerTheNamespaceCannotNameIsRefusedInASharedDirectory) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << "needs root to map ids into a user namespace";
  for (const bool link : {true, false}) {
    SCOPED_TRACE(link ? "a link" : "a file");
    const TScratchDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    std::filesystem::create_directory(dir / "dest");
    ASSERT_EQ(::chmod((dir / "dest").c_str(), 0777), 0);
    MakeFile(dir / "dest/file", "old", kOwner.uid, kOwner.gid, 0644);
    std::filesystem::create_directory(dir / "shared");
    ASSERT_EQ(::chmod((dir / "shared").c_str(), 01777), 0);
    const auto planted = dir / "shared/out.kes";
    if (link) {
      std::filesystem::create_symlink("../dest/file", planted);
    } else {
      std::ofstream(planted) << "planted";
      ASSERT_EQ(::chmod(planted.c_str(), 0666), 0);
    }
    ASSERT_EQ(::lchown(planted.c_str(), kStranger.uid, kStranger.gid), 0);
    const auto before = DirectoryTree(dir.Path());

    EXPECT_EQ(RunInUserNamespace(kOwner.uid, {kOwner.uid}, [&] { return ReplaceWith(planted.string(), "new"); }),
              EACCES);
    EXPECT_EQ(DirectoryTree(dir.Path()), before);
    EXPECT_EQ(RunAsUser(kOwner.uid, kOwner.gid, [&] { return ReplaceWith(planted.string(), "new"); }), EACCES)
        << "outside the namespace";
  }
}

// The new file grants no one what the old one denied, also as its owner or
// group. Root in a user namespace reads every user and group that the
// namespace cannot name as the overflow id (65534), and can give a file to
// that id where the namespace maps it too, as containers that map a range
// of ids do: the real user 65534, to whom the old file granted nothing,
// would own the new one. So an owner or a group that shows as the overflow
// id there is not kept (the real nobody's own file reads alike), and the
// old file's access is narrowed for the new owner and group. A list whose
// entries name users the namespace cannot name reads back with no id: it
// cannot be carried over, and the old file stays; the replacement is
// refused when it begins, before anything is written.
TEST(ReplacingFile, WhatTheNamespaceCannotNameIsNotGivenToTheNewFile) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << "needs root to map ids into a user namespace";
  const TScratchDir dir;
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  if (!FileSystemKeepsAcls(dir.Path())) GTEST_SKIP() << "the file system of " << dir.Path() << " keeps no ACLs";
  struct Row {
    const char* what;
    uid_t owner;
    gid_t group;
    mode_t mode;
    TAcl access;  // none when empty
    bool replaced;
    TFileAccess expected;  // when replaced
  };
  const Row rows[] = {
      {"an owner and a group it cannot name", kOwner.uid, kFileGroup, 0640, {}, true,
       {kRootUid, kRootGid, 0600, ""}},
      {"the real nobody's file, which reads alike", kNobodyUid, kNoGroupGid, 0664, {}, true,
       {kRootUid, kRootGid, 0644, ""}},
      {"a named user it cannot name",
       kRootUid,
       kRootGid,
       0600,
       {{ACL_USER_OBJ, ACL_READ | ACL_WRITE}, {ACL_USER, ACL_READ, kNamedUser.uid}, {ACL_GROUP_OBJ, 0},
        {ACL_MASK, ACL_READ}, {ACL_OTHER, 0}},
       false,
       {}},
  };
  const auto nobodyReads = [](const std::filesystem::path& file) {
    return RunAsUser(kNobodyUid, kNoGroupGid, [&] {
      const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd >= 0) ::close(fd);
      return fd >= 0 ? 1 : 0;
    });
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const auto file = dir / "file";
    MakeFile(file, "old", row.owner, row.group, row.mode);
    if (!row.access.empty()) {
      ASSERT_EQ(SetAcl(file, kAccessAclAttribute, row.access), 0);
    }
    const int nobodyReadBefore = nobodyReads(file);
    const TFileAccess before = AccessOf(file);

    const int answer =
        RunInUserNamespace(kRootUid, {kRootUid, kNobodyUid}, [&] { return ReplaceWith(file.string(), "new"); });
    EXPECT_EQ(answer, row.replaced ? 0 : kRefusedAtCreate) << "refused only after the whole write";
    EXPECT_EQ(Text(file), row.replaced ? "new" : "old");
    EXPECT_EQ(AccessOf(file), row.replaced ? row.expected : before);
    EXPECT_LE(nobodyReads(file), nobodyReadBefore) << "the real nobody reads what it could not";
    std::filesystem::remove(file);
  }
}

// A file that is not there yet is made as open(2) with O_CREAT makes it: in
// a directory with a default ACL it takes that ACL on.
TEST(ReplacingFile, ANewFileTakesWhatTheDirectoryGivesEveryNewFile) {
  const TScratchDir dir;
  if (!FileSystemKeepsAcls(dir.Path())) GTEST_SKIP() << "the file system of " << dir.Path() << " keeps no ACLs";
  ASSERT_EQ(SetAcl(dir.Path(), kDefaultAclAttribute,
                   {{ACL_USER_OBJ, 7}, {ACL_USER, 6, kStranger.uid}, {ACL_GROUP_OBJ, 5}, {ACL_MASK, 7}, {ACL_OTHER, 0}}),
            0);
  const int reference = ::open((dir / "opened").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  ASSERT_GE(reference, 0);
  ::close(reference);
  ASSERT_EQ(ReplaceWith((dir / "replaced").string(), "new"), 0);
  struct stat opened {}, replaced {};
  ASSERT_EQ(::stat((dir / "opened").c_str(), &opened), 0);
  ASSERT_EQ(::stat((dir / "replaced").c_str(), &replaced), 0);
  EXPECT_EQ(replaced.st_mode, opened.st_mode);
  EXPECT_NE(AclAttribute(dir / "opened", kAccessAclAttribute), "");
  EXPECT_EQ(AclAttribute(dir / "replaced", kAccessAclAttribute), AclAttribute(dir / "opened", kAccessAclAttribute));
}

// The file replaced is kept as a backup when asked: a hard link of the very
// file that was judged, made in the directory that the name led to. What
// holds the backup's name is judged as a target there would be: an earlier
// backup that the caller may replace goes; another user's file in a shared
// directory, a link or a directory stays, and the backup is not made while
// the replacement goes on. A replacement refused, or one of a free name,
// makes none. A file that takes the backup's free name right before the
// backup is put there stays: the backup never takes a name over a file it
// did not judge. Where the kernel links no descriptor for the caller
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
    beforeLink = [&](const char* to, int flags) {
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
    beforeLink = nullptr;
    TRenameCalls::before = nullptr;
    EXPECT_EQ(answer, row.answer) << std::strerror(answer);
    const bool replaced = row.answer == 0 || row.answer == EEXIST || (row.answer == EACCES && row.targetOwner == root);
    EXPECT_EQ(Text(dir / "secret"), "root only");
    auto expected = before;
    // A new file has what the umask leaves of 0666.
    if (replaced) expected["d/file"] = row.targetThere ? FileTreeEntry(0640, "new") : DirectoryTree(dir.Path())["d/file"];
    if (!row.targetThere) EXPECT_EQ(Text(file), "new");
    if (replaced && row.answer == 0 && row.targetThere) expected["d/file.bak"] = FileTreeEntry(0640, "old");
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
    beforeLink = [&](const char* to, int flags) {
      if (changed || std::strncmp(to, ".file.", 6) != 0 || (flags & AT_EMPTY_PATH) == 0) return 0;
      changed = true;
      std::filesystem::remove(file);
      if (row.other != nullptr) std::ofstream(file) << row.other;
      return 0;
    };
    const int answer = ReplaceWith(file.string(), "new", true);
    beforeLink = nullptr;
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
    beforeLink = [&](const char* to, int flags) {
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
    beforeLink = nullptr;
    ASSERT_TRUE(planted) << "the old file was not linked as the backup";
    struct stat after {};
    ASSERT_EQ(::lstat(file.c_str(), &after), 0);
    EXPECT_NE(answer, 0);
    EXPECT_EQ(after.st_uid, kStranger.uid) << "another user's file in a shared directory was replaced";
    EXPECT_EQ(Text(file), "planted");
    EXPECT_EQ(Text(directory / "file.bak"), "earlier");
  }
}

// See below, where the tests that need no /proc are.
constexpr int kNoMountNamespace = 251;
int RunWithoutProc(const std::function<void()>& fill, const std::function<int()>& body);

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

// The new file takes on a change that the old file's owner makes up to the
// rename: during the sync after the new file took on the old one's access
// (a moment on a busy disk), the last look right before the rename sees it;
// one made right after that look is taken on after the rename, as far as it
// narrows what the new file grants (a widening waits for the owner).
TEST(ReplacingFile, AChangeOfTheOldFileUpToTheRenameHolds) {
  enum class TWhen { kAtTheLastSync, kRightBeforeTheRename };
  const TAcl denyingOne = {{ACL_USER_OBJ, ACL_READ | ACL_WRITE},
                           {ACL_USER, 0, kNobodyUid},
                           {ACL_GROUP_OBJ, ACL_READ},
                           {ACL_MASK, ACL_READ},
                           {ACL_OTHER, ACL_READ}};
  struct Row {
    const char* what;
    TWhen when;
    mode_t mode;
    std::function<void(const std::filesystem::path& file)> change;
    mode_t expectedMode;
    bool nobodyReads;
  };
  const Row rows[] = {
      {"made private at the last sync", TWhen::kAtTheLastSync, 0644,
       [](const auto& file) { ::chmod(file.c_str(), 0600); }, 0600, false},
      {"made private right before the rename", TWhen::kRightBeforeTheRename, 0644,
       [](const auto& file) { ::chmod(file.c_str(), 0600); }, 0600, false},
      {"setuid taken away right before the rename", TWhen::kRightBeforeTheRename, 04755,
       [](const auto& file) { ::chmod(file.c_str(), 0755); }, 0755, true},
      {"opened to everyone right before the rename", TWhen::kRightBeforeTheRename, 0644,
       [](const auto& file) { ::chmod(file.c_str(), 0666); }, 0644, true},
      {"a user denied right before the rename", TWhen::kRightBeforeTheRename, 0644,
       [&](const auto& file) { SetAcl(file, kAccessAclAttribute, denyingOne); }, 0644, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const TScratchDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const auto file = dir / "file";
    MakeFile(file, "old", kRootUid, kRootGid, row.mode);
    if (std::string(row.what).find("denied") != std::string::npos && !FileSystemKeepsAcls(dir.Path())) continue;
    int syncs = 0;
    fileSync = [&](int fd) {
      if (row.when == TWhen::kAtTheLastSync && ++syncs == 2) row.change(file);
      return static_cast<int>(::syscall(SYS_fsync, fd));
    };
    bool changed = false;
    TRenameCalls::before = [&](const char* to) {
      if (row.when != TWhen::kRightBeforeTheRename || changed || std::strcmp(to, "file") != 0) return;
      changed = true;
      row.change(file);
    };
    const int answer = ReplaceWith(file.string(), "new");
    fileSync = nullptr;
    TRenameCalls::before = nullptr;
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(Text(file), "new");
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, row.expectedMode) << std::oct << (after.st_mode & 07777);
    if (!CanActAsOtherUsers()) continue;
    const int nobodyReads = RunAsUser(kNobodyUid, kNoGroupGid, [&] {
      const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd >= 0) ::close(fd);
      return fd >= 0 ? 1 : 0;
    });
    EXPECT_EQ(nobodyReads, row.nobodyReads ? 1 : 0);
  }
}

// Runs `body` in a child process in a mount namespace of its own, where a
// tmpfs stands on /proc, filled by `fill` (as root); answers what `body`
// answered (0 to 250), or kNoMountNamespace where the namespace could not
// be made.
int RunWithoutProc(const std::function<void()>& fill, const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("none", "/proc", "tmpfs", 0, "mode=0755") != 0)
      ::_exit(kNoMountNamespace);
    fill();
    ::_exit(body() & 0xff);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Nothing of a replacement needs /proc: where it is an empty directory (a
// chroot, a minimal container) a file is replaced and keeps its access
// ACL. Where it is a plain directory that another user filled, nothing is
// read from it: the owner of a file that its mode lets it write but not
// read (whose list comes from /proc where that is the kernel's) is refused
// rather than given the planted list.
TEST(ReplacingFile, AReplacementNeedsNoProc) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << "needs root to make a mount namespace and to plant files as another user";
  const TScratchDir dir;
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  const bool acls = FileSystemKeepsAcls(dir.Path());
  constexpr uint16_t r = ACL_READ, w = ACL_WRITE;
  const TAcl named = {{ACL_USER_OBJ, r | w}, {ACL_USER, r, kNamedUser.uid}, {ACL_GROUP_OBJ, 0}, {ACL_MASK, r},
                      {ACL_OTHER, 0}};
  const TAcl writeOnly = {{ACL_USER_OBJ, w}, {ACL_USER, r, kNamedUser.uid}, {ACL_GROUP_OBJ, 0}, {ACL_MASK, r},
                          {ACL_OTHER, 0}};
  const TAcl planted = {{ACL_USER_OBJ, r | w}, {ACL_GROUP_OBJ, r | w}, {ACL_OTHER, r | w}};
  struct Row {
    const char* what;
    uid_t caller;
    TAcl access;  // none when empty
    bool plantedProc;
    int answer;
  };
  const Row rows[] = {
      {"root, a file without an ACL", kRootUid, {}, false, 0},
      {"root, a file with an ACL", kRootUid, named, false, 0},
      {"the owner, a file it may not read, /proc planted", kOwner.uid, writeOnly, true, kRefusedAtCreate},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (!row.access.empty() && !acls) continue;
    const auto directory = dir / "d";
    std::filesystem::remove_all(directory);
    std::filesystem::create_directory(directory);
    ASSERT_EQ(::chown(directory.c_str(), row.caller, GroupOf(row.caller)), 0);
    const auto file = directory / "file";
    MakeFile(file, "old", row.caller, GroupOf(row.caller), 0640);
    if (!row.access.empty()) {
      ASSERT_EQ(SetAcl(file, kAccessAclAttribute, row.access), 0);
    }
    const TFileAccess before = AccessOf(file);
    const auto plant = [&] {
      if (!row.plantedProc) return;
      std::filesystem::create_directories("/proc/self/fd");
      for (int fd = 0; fd < 64; ++fd) {
        const std::string name = "/proc/self/fd/" + std::to_string(fd);
        std::ofstream(name) << "planted";
        ::chown(name.c_str(), kNobodyUid, kNoGroupGid);
        SetAcl(name, kAccessAclAttribute, planted);
      }
    };
    const int answer = RunWithoutProc(plant, [&] {
      return row.caller == kRootUid ? ReplaceWith(file.string(), "new")
                                    : RunAsUser(row.caller, GroupOf(row.caller),
                                                [&] { return ReplaceWith(file.string(), "new"); });
    });
    if (answer == kNoMountNamespace) GTEST_SKIP() << "a mount namespace of its own is refused here (unshare)";
    EXPECT_EQ(answer, row.answer);
    EXPECT_EQ(Text(file), row.answer == 0 ? "new" : "old");
    EXPECT_EQ(AccessOf(file), before);
  }
}

// Where /proc is no procfs (a plain directory, an empty tmpfs, one that
// another user filled), nothing is read from it: what the user namespace
// can name is told as where /proc says nothing. Root's own file in a
// shared directory is replaced as open(2) writes it, whatever a planted
// overflow id says; in a namespace that maps only its user, another user's
// link in a shared directory of a user it cannot name is refused, whatever
// a planted map says.
TEST(ReplacingFile, APlainProcTellsNothingOfTheNamespace) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << "needs root to make namespaces and plant files as another user";
  struct Row {
    const char* what;
    bool inNamespace;
    bool link;  // a stranger's link to the caller's file, else the caller's own file
    std::map<std::string, std::string> planted;
    int answer;
  };
  const Row rows[] = {
      {"root's own file, an overflow id of 0 planted", false, false, {{"sys/kernel/overflowuid", "0\n"}}, 0},
      {"a stranger's link in a namespace, a map of every id planted",
       true,
       true,
       {{"self/uid_map", "0 0 4294967295\n"}, {"self/gid_map", "0 0 4294967295\n"}},
       EACCES},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const TScratchDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const uid_t caller = row.inNamespace ? kOwner.uid : kRootUid;
    const gid_t group = row.inNamespace ? kOwner.gid : kRootGid;
    std::filesystem::create_directory(dir / "dest");
    ASSERT_EQ(::chmod((dir / "dest").c_str(), 0777), 0);
    MakeFile(dir / "dest/file", "old", caller, group, 0644);
    std::filesystem::create_directory(dir / "shared");
    ASSERT_EQ(::chmod((dir / "shared").c_str(), 01777), 0);
    const auto target = dir / "shared/out.kes";
    if (row.link) {
      std::filesystem::create_symlink("../dest/file", target);
      ASSERT_EQ(::lchown(target.c_str(), kStranger.uid, kStranger.gid), 0);
    } else {
      MakeFile(target, "old", caller, group, 0644);
    }
    const auto plant = [&] {
      for (const auto& [name, text] : row.planted) {
        const std::filesystem::path file = "/proc/" + name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
      }
    };
    const auto replace = [&] { return ReplaceWith(target.string(), "new"); };
    const int answer = row.inNamespace ? RunInUserNamespace(caller, {caller}, [&] {
      if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          ::mount("none", "/proc", "tmpfs", 0, "mode=0755") != 0)
        return kNoMountNamespace;
      plant();
      return replace();
    })
                                       : RunWithoutProc(plant, replace);
    if (answer == kNoMountNamespace || answer == 255) GTEST_SKIP() << "namespaces are refused here (unshare)";
    EXPECT_EQ(answer, row.answer) << std::strerror(answer);
    EXPECT_EQ(Text(dir / "dest/file"), "old") << "written through another user's link";
    if (!row.link) EXPECT_EQ(Text(target), row.answer == 0 ? "new" : "old");
  }
}

// A name through procfs leads where the kernel's own walk leads: its links
// (a process's root, an open directory) are followed by the kernel, not by
// their text, which only describes what they lead to ("/" for a root in
// another mount namespace); each row's file is the one that open(2) with
// O_CREAT reaches, and it is that file which the new file replaces. A name
// that ends in such a link (an open file, a deleted one) names no file in a
// directory: it is refused, and nothing is made where its text points.
TEST(ReplacingFile, ANameThroughProcfsReplacesTheFileThatOpenReaches) {
  const TScratchDir dir;
  std::filesystem::create_directories(dir / "srv");
  std::ofstream(dir / "srv/out") << "ours";
  std::ofstream(dir / "open") << "open";
  std::ofstream(dir / "gone") << "gone";
  const int directoryFd = ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int openFd = ::open((dir / "open").c_str(), O_RDONLY | O_CLOEXEC);
  const int goneFd = ::open((dir / "gone").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_TRUE(directoryFd >= 0 && openFd >= 0 && goneFd >= 0);
  std::filesystem::remove(dir / "gone");
  // A process whose mount namespace has a file of its own at srv/out.
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t other = ::fork();
  if (other == 0) {
    char byte = '-';
    if (::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
        ::mount("none", (dir / "srv").c_str(), "tmpfs", 0, "mode=0755") == 0 &&
        std::ofstream(dir / "srv/out") << "theirs")
      byte = 'm';
    (void)!::write(ready[1], &byte, 1);
    (void)!::read(done[0], &byte, 1);
    ::_exit(0);
  }
  char namespaced = '-';
  if (other > 0) (void)!::read(ready[0], &namespaced, 1);
  const std::string self = "/proc/" + std::to_string(::getpid());
  struct Row {
    std::string name;
    bool refused;
  };
  std::vector<Row> rows = {
      {"/proc/self/root" + (dir / "srv/out").string(), false},
      {self + "/fd/" + std::to_string(directoryFd) + "/srv/out", false},
      {"/proc/self/fd/" + std::to_string(openFd), true},
      {"/proc/self/fd/" + std::to_string(goneFd), true},
  };
  if (namespaced == 'm') rows.push_back({"/proc/" + std::to_string(other) + "/root" + (dir / "srv/out").string(), false});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto before = DirectoryTree(dir.Path());
    if (row.refused) {
      EXPECT_EQ(ReplaceWith(row.name, "new"), EOPNOTSUPP);
      EXPECT_EQ(DirectoryTree(dir.Path()), before);
      continue;
    }
    const int reached = ::open(row.name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(reached, 0) << std::strerror(errno);
    EXPECT_EQ(ReplaceWith(row.name, "new"), 0);
    struct stat status {};
    ASSERT_EQ(::fstat(reached, &status), 0);
    ::close(reached);
    EXPECT_EQ(status.st_nlink, 0u) << "the file that open(2) reaches was not the one replaced";
    EXPECT_EQ(Text(row.name), "new");
    std::ofstream(row.name) << "restored";
  }
  EXPECT_EQ(Text(dir / "open"), "open");
  EXPECT_EQ(Text(dir / "srv/out"), "restored") << "the file of this mount namespace was replaced";
  if (other > 0) {
    (void)!::write(done[1], "x", 1);
    ::waitpid(other, nullptr, 0);
  }
  for (const int fd : {directoryFd, openFd, goneFd, ready[0], ready[1], done[0], done[1]}) ::close(fd);
  if (namespaced != 'm') GTEST_SKIP() << "another mount namespace is refused here (unshare): its row did not run";
}

// A directory that the caller may write and search but not read (0300)
// takes a new file, and has a file replaced, as open(2) with O_CREAT
// writes there; it can be neither listed for abandoned temporaries nor
// synced.
TEST(ReplacingFile, ADirectoryTheCallerMayNotReadTakesTheFileAsOpenWritesIt) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << "needs root to run as a user whom the directory's mode binds";
  const TScratchDir dir;
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  const auto directory = dir / "d";
  std::filesystem::create_directory(directory);
  MakeFile(directory / "old", "old", kNobodyUid, kNoGroupGid, 0644);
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
