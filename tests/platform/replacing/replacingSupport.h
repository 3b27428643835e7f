// Test helper for the replacing write's tests: a replacement in one call,
// the files and people its cases are made of, and a child without /proc.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "platform/replacingFile.h"
#include "testsupport/access_list.h"
#include "testsupport/other_user.h"
#include "testsupport/scratch_dir.h"

std::string Text(const std::filesystem::path& path);

// The answer of ReplaceWith for a replacement refused when it began, at a
// step after the name was followed: nothing was written.
constexpr int kRefusedAtCreate = 250;

// Replaces `target` with `text`: 0 when it took the target's place, the
// errno when the name was refused on the way to the file, kRefusedAtCreate
// or 254 when another step failed at the start or at the end. With
// `backup`, the file replaced is kept as a backup, and an answer of 0 tells
// that it was made: where it was not, the answer is the backup's errno.
// Gives a child process its answer.
int ReplaceWith(const std::string& target, const char* text, bool backup = false);

// Replaces `target` with `text` through `replacement`, keeping a backup:
// Commit's answer, or Create's errno where it made no temporary.
int ReplaceKeepingABackup(platform::TReplacingFile& replacement, const std::string& target, const char* text);

// Ends the process from another thread, as the end-of-run guard does: the
// files noted go, and it exits with 128 + SIGTERM. The calling thread gets
// room for the end to begin before it goes on; whenever the end comes, what
// it keeps must not depend on it.
void EndFromAnotherThread();

// Notes `count` files "other0", "other1"... that it makes in `directory`,
// as writes of the process that are under way note theirs: they fill the
// end's table.
std::unique_ptr<platform::TUnfinishedFile[]> NoteOtherFiles(int directory, int count);

// A file with the given owner, group and permission.
void MakeFile(const std::filesystem::path& path, const char* text, uid_t owner, gid_t group, mode_t mode);

inline gid_t GroupOf(uid_t user) { return user == kRootUid ? kRootGid : kNoGroupGid; }

// A scratch directory with the file "target" ("old", with the access ACL
// `access` unless it is empty), and its replacement begun: the stream, or
// null with the errno and the step.
struct TBegunReplacement {
  explicit TBegunReplacement(const TAcl& access = {});
  const TScratchDir dir;
  const std::filesystem::path target = dir / "target";
  platform::TReplacingFile replacement;
  int error = 0;
  platform::TReplaceStep step = platform::TReplaceStep::kWrite;
  std::FILE* stream = nullptr;
  bool aclSet = false;
};

// The temporary a replacement of `target` creates, left as a save that
// ended on the way leaves it.
std::filesystem::path AbandonedTemporaryOf(const std::filesystem::path& target);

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

// What a replaced file's access comes down to: owner, group, mode and
// access ACL.
struct TFileAccess {
  uid_t owner;
  gid_t group;
  mode_t mode;
  std::string acl;
  bool operator==(const TFileAccess&) const = default;
};
std::ostream& operator<<(std::ostream& out, const TFileAccess& access);
TFileAccess AccessOf(const std::filesystem::path& file);

// Runs `body` while a child process of the user nobody holds `file` open
// for reading with what `take` took on its descriptor (a lock, a lease);
// answers what `body` answered, with `held` false (and `body` not run)
// where the child could not take it. `body` may call `letGo`, which returns
// once the child closed the file, and what it took on it went with it.
int WhileNobodyHolds(const std::filesystem::path& file, const std::function<bool(int fd)>& take,
                     const std::function<int(const std::function<void()>& letGo)>& body, bool& held);
int WhileNobodyHolds(const std::filesystem::path& file, const std::function<bool(int fd)>& take,
                     const std::function<int()>& body, bool& held);

// Whether the kernel reads a file's extended attribute by its name relative
// to a directory's descriptor (getxattrat: Linux 6.13 on).
bool KernelReadsAListByName();

// RunWithoutProc's answer where no mount namespace could be made.
constexpr int kNoMountNamespace = 251;
// Runs `body` in a child process in a mount namespace of its own, where a
// tmpfs stands on /proc, filled by `fill` (as root); answers what `body`
// answered (0 to 250), or kNoMountNamespace where the namespace could not
// be made.
int RunWithoutProc(const std::function<void()>& fill, const std::function<int()>& body);
