// Carrying the old file's owner, group, permission and access ACL over to
// the temporary that replaces it, and narrowing the new file after the
// rename to a change made in the moment before it.
//
// Invariant: at no moment does the temporary grant anyone but its owner
// anything that the old file denies, and the new file grants no more than
// the old file does when it is replaced. Where the caller may not keep the
// owner or the group, the users this moves from one class of the
// permission into another get no more than they had (TAccessList);
// neither setuid nor setgid passes to a new owner, and setgid goes with the
// group too; an owner or a group that the user namespace cannot tell from
// others (userNamespaceIds.h) is not given. Other extended attributes are
// not carried over.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include "platform/accessList.h"
#include "platform/replacing/replaceStep.h"

namespace platform {

struct TOldFile;
struct TOldFileChange;

// Whether the kernel takes `list` for the private temporary `fd`, which is
// left as it was (no list, mode 0600): a list that it would refuse at the
// end (one naming a user that this user namespace cannot name) refuses the
// replacement before anything is written. 0 or its errno.
int TryAccessList(int fd, const TAccessList& list);

class TCarriedAccess {
 public:
  // The temporary `fd` (borrowed), and whether it was made private to its
  // owner (0600, for a file that was there); else it has what a new file
  // gets in its directory.
  void Begin(int fd, bool madePrivate) {
    fd_ = fd;
    private_ = madePrivate;
  }
  // Gives the written temporary the owner, group, permission and access ACL
  // of `old`, as far as the caller may, and syncs it. A temporary that took
  // on a file before is made private again first. 0 or the errno with its
  // step (kWrite for the sync: it is the write's).
  int TakeOn(const TOldFile& old, TReplaceStep& failed);
  // The temporary's status once it took on the old file.
  const struct stat& Status() const { return status_; }
  // The file is in place. Where the old file changed since the look that
  // TakeOn took (a chmod in the moment before the rename), the file takes
  // that change on as far as it narrows what it grants: a widening waits for
  // the file's owner, who may have meant it for the old file alone. Where
  // the change cannot be read or given, the file is made private to its
  // owner rather than grant what the old file may deny.
  void NarrowToChanged(const TOldFileChange& change);

 private:
  int fd_ = -1;
  bool private_ = false;
  struct stat status_ {};
  // The access given (the old file's, narrowed where the owner or the group
  // was not kept) and the special bits.
  TAccessList access_;
  bool hasAccessList_ = false;
  mode_t special_ = 0;
};

}  // namespace platform
