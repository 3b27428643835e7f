// Each call leaves the temporary granting no one but its owner anything
// that the old file denies. The owner and the group change while it is
// private (mode 0600, a default ACL's entries under an empty mask), where
// they give no one else anything; a change of owner clears setuid and
// setgid, which come only at the end, and only with the owner they were set
// for. A list sets the mode's permission
// bits with it, but one call is not one step for every file system: tmpfs
// shows the new mode before the new list, so a list set on a file that has
// none would for a moment leave the mode's group bits (the list's mask) to
// the whole owning group. So the temporary takes the list's entries under
// an empty mask first, and then the list: each half of either change
// grants nothing beyond the list. Where the old file has none, removing the
// one a default ACL gave leaves the temporary private (its group bits were
// that empty mask), and a single fchmod gives the whole mode. With a list,
// that fchmod has the permission bits that the list set already (any other
// group bits would rewrite its mask), so it adds only the special bits.
#include "platform/replacing/carriedAccess.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/replacing/oldFile.h"
#include "platform/userNamespaceIds.h"

namespace platform {

namespace {

// What the kernel answers to a change of owner or group that the caller may
// not make: EPERM, or EINVAL for an id that this user namespace cannot map.
bool IsRefusedChange(int error) { return error == EPERM || error == EINVAL; }

// Gives the temporary `fd` the old file's `owner` and `group` where the
// caller may (a caller who is not root keeps the file and may give it only
// a group of its own) and tells which it has now. An id that the user
// namespace cannot name is not given: it may stand for anyone, and giving
// it would give the file to the user that the namespace maps to it (the
// real nobody, say) rather than keep the old owner. 0 or the errno of a
// failure other than a refusal.
int KeepOwnerAndGroup(int fd, uid_t owner, gid_t group, bool& ownerKept, bool& groupKept) {
  const bool ownerKnown = !IsUnknownUser(owner), groupKnown = !IsUnknownGroup(group);
  const uid_t newOwner = ownerKnown ? owner : static_cast<uid_t>(-1);
  const gid_t newGroup = groupKnown ? group : static_cast<gid_t>(-1);
  if (::fchown(fd, newOwner, newGroup) != 0) {
    if (!IsRefusedChange(errno)) return errno;
    if (::fchown(fd, static_cast<uid_t>(-1), newGroup) != 0 && !IsRefusedChange(errno)) return errno;
  }
  struct stat now {};
  if (::fstat(fd, &now) != 0) return errno;
  ownerKept = ownerKnown && now.st_uid == owner;
  groupKept = groupKnown && now.st_gid == group;
  return 0;
}

// Gives the temporary `fd`, private to its owner, the access `list`, a
// whole list where `asList` (its entries under an empty mask first), else
// the mode alone: the list that a default ACL gave it goes. 0 or the errno.
int GiveAccess(int fd, const TAccessList& list, bool asList) {
  if (!asList) return RemoveAccessList(fd);
  if (const int error = WriteAccessList(fd, list.PrivateToOwner())) return error;
  return WriteAccessList(fd, list);
}

}  // namespace

int TryAccessList(int fd, const TAccessList& list) {
  if (const int error = WriteAccessList(fd, list.PrivateToOwner())) return error;
  if (const int error = RemoveAccessList(fd)) return error;
  return ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 ? 0 : errno;
}

int TCarriedAccess::TakeOn(const TOldFile& old, TReplaceStep& failed) {
  failed = TReplaceStep::kOwnerAndMode;
  if (!private_ && ::fchmod(fd_, S_IRUSR | S_IWUSR) != 0) return errno;
  private_ = true;
  bool ownerKept = false, groupKept = false;
  if (const int error = KeepOwnerAndGroup(fd_, old.status.st_uid, old.status.st_gid, ownerKept, groupKept))
    return error;
  access_ = old.access;
  access_.NarrowForNewOwnerAndGroup(!ownerKept, !groupKept);
  hasAccessList_ = old.hasAccessList;
  failed = TReplaceStep::kAccessList;
  if (const int error = GiveAccess(fd_, access_, hasAccessList_)) return error;
  // Neither setuid nor setgid passes to a new owner, as a chown by anyone
  // but root clears both: the new owner could rewrite a program that runs
  // with rights it was never given for. Setgid goes with the group too.
  failed = TReplaceStep::kOwnerAndMode;
  special_ = old.status.st_mode & (S_ISUID | S_ISGID | S_ISVTX);
  if (!ownerKept) special_ &= ~(S_ISUID | S_ISGID);
  if (!groupKept) special_ &= ~S_ISGID;
  if (::fchmod(fd_, special_ | access_.ModeBits()) != 0) return errno;
  private_ = false;
  if (::fstat(fd_, &status_) != 0) return errno;
  // On the device before the last look, as the bytes are: a failure here is
  // the write's.
  failed = TReplaceStep::kWrite;
  return ::fsync(fd_) == 0 ? 0 : errno;
}

void TCarriedAccess::NarrowToChanged(const TOldFileChange& change) {
  if (!change.changed) return;
  TAccessList narrowed = access_;
  mode_t special = special_;
  int error = change.readError;
  if (error == 0) {
    TAccessList changed = change.access;
    changed.NarrowForNewOwnerAndGroup(change.status.st_uid != status_.st_uid, change.status.st_gid != status_.st_gid);
    narrowed.NarrowTo(changed);
    special &= change.status.st_mode;
    if (narrowed.Bytes() == access_.Bytes() && special == special_) return;
    if (narrowed.Extended() || hasAccessList_) error = GiveAccess(fd_, narrowed, true);
  }
  if (error == 0 && ::fchmod(fd_, special | narrowed.ModeBits()) != 0) error = errno;
  if (error != 0) ::fchmod(fd_, access_.ModeBits() & S_IRWXU);
  ::fsync(fd_);
}

}  // namespace platform
