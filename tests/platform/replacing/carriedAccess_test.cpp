// The old file's owner, group, permission and ACL carried over to the new
// file: at every step nobody but its owner gets what the old file denied,
// and the new file takes what the old one grants when it is replaced.
#include "platform/replacingFile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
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

// The new file keeps the old one's owner and group where the caller may give
// them; setuid stays only with the owner it was set for, and setgid only
// with that owner and the group it was set for: neither passes to a new
// owner, as a chown by anyone but root clears both. Each replacement writes: a write by a user who is not root makes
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
       kNoGroupGid, 0755},
      {"a user, root's setgid program of the user's group", kNobodyUid, kRootUid, kNoGroupGid, 02755, kNobodyUid,
       kNoGroupGid, 0755},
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
      EXPECT_EQ(after.st_mode & S_ISGID, keepsOwner && keepsGroup ? before.st_mode & S_ISGID : 0);
      EXPECT_EQ(GrantedBeyond(file, accessBefore, caller.uid), std::vector<std::string>{});
    }
  }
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

// The new file takes on a change that the old file's owner makes up to the
// rename: during the sync after the new file took on the old one's access
// (a moment on a busy disk), the last look right before the rename sees it;
// one made right after that look is taken on after the rename, as far as it
// narrows what the new file grants (a widening waits for the owner). A
// backup that is a copy of the old file (no hard links, no exchange of
// names), made after that look, takes the change on as the new file does.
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
  for (const bool backupCopy : {false, true})
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.what << (backupCopy ? ", a copy kept as the backup" : ""));
    const TScratchDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const auto file = dir / "file", backup = dir / "file.bak";
    MakeFile(file, "old", kRootUid, kRootGid, row.mode);
    if (std::string(row.what).find("denied") != std::string::npos && !FileSystemKeepsAcls(dir.Path())) continue;
    int syncs = 0;
    TFileCalls::fileSync = [&](int fd) {
      if (row.when == TWhen::kAtTheLastSync && ++syncs == 2) row.change(file);
      return static_cast<int>(::syscall(SYS_fsync, fd));
    };
    bool changed = false;
    TRenameCalls::before = [&](const char* to) {
      if (row.when != TWhen::kRightBeforeTheRename || changed || std::strcmp(to, "file") != 0) return;
      changed = true;
      row.change(file);
    };
    if (backupCopy) {
      TFileCalls::beforeLink = [](const char*, int) { return EPERM; };
      TRenameCalls::exchangeRefusal = EINVAL;
    }
    const int answer = ReplaceWith(file.string(), "new", backupCopy);
    TFileCalls::fileSync = nullptr;
    TFileCalls::beforeLink = nullptr;
    TRenameCalls::before = nullptr;
    TRenameCalls::exchangeRefusal = 0;
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(Text(file), "new");
    std::vector<std::filesystem::path> looked = {file};
    if (backupCopy) {
      EXPECT_EQ(Text(backup), "old");
      looked.push_back(backup);
    }
    for (const auto& path : looked) {
      SCOPED_TRACE(path.filename().string());
      struct stat after {};
      ASSERT_EQ(::stat(path.c_str(), &after), 0);
      EXPECT_EQ(after.st_mode & 07777, row.expectedMode) << std::oct << (after.st_mode & 07777);
      if (!CanActAsOtherUsers()) continue;
      const int nobodyReads = RunAsUser(kNobodyUid, kNoGroupGid, [&] {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
        return fd >= 0 ? 1 : 0;
      });
      EXPECT_EQ(nobodyReads, row.nobodyReads ? 1 : 0);
    }
  }
}

}  // namespace
