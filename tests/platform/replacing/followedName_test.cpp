// Where the target's name leads: links in shared directories, owners
// that a user namespace cannot name, names through procfs, and a save
// without /proc.
#include "platform/replacingFile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "testsupport/directory_tree.h"
#include "testsupport/file_size_limit.h"
#include "testsupport/rename_calls.h"
#include "replacingSupport.h"

namespace {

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

// Nothing of a replacement needs /proc: where it is an empty directory (a
// chroot, a minimal container) a file is replaced and keeps its access
// ACL, also one that the caller may write but not read, whose list is read
// through its name in the directory that the write opened (on a kernel that
// reads a list by name relative to a directory: 6.13 on), with a backup or
// without, where names can be exchanged or not. Where /proc is a plain
// directory that another user filled, nothing is read from it.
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
    bool backup;
    bool exchange;
  };
  const Row rows[] = {
      {"root, a file without an ACL", kRootUid, {}, false, false, true},
      {"root, a file with an ACL", kRootUid, named, false, false, true},
      {"the owner, a file it may not read, /proc planted", kOwner.uid, writeOnly, true, false, true},
      {"the owner, a file it may not read, kept as the backup", kOwner.uid, writeOnly, true, true, true},
      {"the owner, a file it may not read, names cannot be exchanged", kOwner.uid, writeOnly, true, false, false},
      {"the owner, a file it may not read, kept as the backup, names cannot be exchanged", kOwner.uid, writeOnly,
       true, true, false},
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
    if (!row.exchange) TRenameCalls::exchangeRefusal = EINVAL;
    const int answer = RunWithoutProc(plant, [&] {
      return row.caller == kRootUid ? ReplaceWith(file.string(), "new", row.backup)
                                    : RunAsUser(row.caller, GroupOf(row.caller),
                                                [&] { return ReplaceWith(file.string(), "new", row.backup); });
    });
    TRenameCalls::exchangeRefusal = 0;
    if (answer == kNoMountNamespace) GTEST_SKIP() << "a mount namespace of its own is refused here (unshare)";
    if (answer == kRefusedAtCreate && !KernelReadsAListByName())
      GTEST_SKIP() << "this kernel reads no list by name relative to a directory (getxattrat): " << row.what;
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(Text(file), "new");
    EXPECT_EQ(AccessOf(file), before);
    if (row.backup) {
      EXPECT_EQ(Text(directory / "file.bak"), "old");
      EXPECT_EQ(AccessOf(directory / "file.bak"), before);
    }
    EXPECT_EQ(DirectoryNames(directory).size(), row.backup ? 2u : 1u);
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
    if (!row.link) {
      EXPECT_EQ(Text(target), row.answer == 0 ? "new" : "old");
    }
  }
}

// An absolute name is reached from "/", never through the working
// directory: a player or kestool started by another user from a folder
// that it cannot search (su from root's home) saves where it may write. A
// relative name starts there and fails as open(2) fails, with its errno.
TEST(ReplacingFile, AnAbsoluteNameNeedsNoWorkingDirectory) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << "needs root to run as a user who cannot search the working directory";
  const TScratchDir dir;
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  std::filesystem::create_directory(dir / "private");
  ASSERT_EQ(::chmod((dir / "private").c_str(), 0700), 0);
  std::filesystem::create_directory(dir / "out");
  ASSERT_EQ(::chown((dir / "out").c_str(), kNobodyUid, kNoGroupGid), 0);
  MakeFile(dir / "out/target", "old", kNobodyUid, kNoGroupGid, 0644);
  const std::filesystem::path workingDirectory = std::filesystem::current_path();
  std::filesystem::current_path(dir / "private");
  // 252 and 253: the relative name was not refused as the kernel refuses it.
  const int answer = RunAsUser(kNobodyUid, kNoGroupGid, [&] {
    if (const int absolute = ReplaceWith((dir / "out/target").string(), "new")) return absolute;
    platform::TReplacingFile replacement;
    int relativeError = 0;
    platform::TReplaceStep step = platform::TReplaceStep::kWrite;
    if (replacement.Create("target", 0666, relativeError, step) != nullptr) return 253;
    return relativeError == EACCES ? 0 : 252;
  });
  std::filesystem::current_path(workingDirectory);
  EXPECT_EQ(answer, 0) << std::strerror(answer);
  EXPECT_EQ(Text(dir / "out/target"), "new");
}

}  // namespace
