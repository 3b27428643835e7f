// The look at what holds a replacing write's target name: what it is, and
// its status and access ACL as they stand at one moment. A name is judged
// as the kernel judges the end of a name that open(2) with O_CREAT follows
// under protected links and protected regular files (pathWalk.h).
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/accessList.h"
#include "platform/descriptor.h"
#include "platform/replacing/replaceStep.h"

namespace platform {

// The file that holds a name in the target's directory, as one look at it
// found it: status and access ACL come from the same file, unchanged while
// they were read. The descriptors hold that very file for as long as this
// lives, whatever holds its name by then.
struct TOldFile {
  bool exists = false;
  struct stat status {};
  TAccessList access;  // the mode's, where the file has no ACL
  bool hasAccessList = false;
  TDescriptor path;      // O_PATH
  TDescriptor readable;  // open for reading, else none
  // Why it has none: EACCES or EPERM where the caller may not read it,
  // EWOULDBLOCK where another process's lease keeps opens out; anything
  // else (no descriptor left, no memory) keeps out this open only.
  int readError = 0;
  // Where the file stands in the write's directory (borrowed), as long as
  // the write knows: a file that cannot be opened has its access ACL read
  // through that name, where /proc is no procfs.
  int directory = -1;
  std::string name;
};

// How often a name is looked at again whose file changes while it is looked
// at, or that a file takes while the temporary is renamed to it, before the
// replacement gives up.
constexpr int kLooksAtAChangingName = 4;

bool SameFile(const struct stat& a, const struct stat& b);
// Whether `old` has no open for reading for a reason that keeps a cleaner's
// open out too: the caller may not read it, or another process's lease.
bool CleanersCannotOpen(const TOldFile& old);
// Whether a file's status read twice tells of no change in between: every
// change of the mode, the owner, the group or the ACL moves the ctime, and
// those fields are compared too, since a coarse clock may give a change the
// ctime that the file had.
bool Unchanged(const struct stat& before, const struct stat& after);

// Looks at `name` in `directory` without following a link and judges what
// holds it as the name's end was judged when it was followed: a link (one
// that took the place of the file followed), anything but a regular file,
// a file planted in a shared directory, or one whose rename the kernel
// would refuse in a sticky directory is refused. The status is read again
// after the ACL, and a file that changed in between (setuid taken away,
// say) is looked at anew, so that neither comes from before a change the
// other saw. 0 with `old` (not `exists` where the name is free), or the
// errno with its step in `failed` (EAGAIN for a file that kept changing).
int LookAtOldFile(int directory, const std::string& name, TOldFile& old, TReplaceStep& failed);

// Reads the status and the access ACL of `old` again, from its
// descriptors (or its name, TOldFile::name), until both come from one
// moment. 0 or the errno: EACCES where the list cannot be read at all.
int ReadStatusAndAccessAgain(TOldFile& old);

// What the old file grants when it is read again once it was replaced,
// against the look that the new file took its access from. Where its list
// cannot be read at all (a file the caller may not open that has no name
// left, without a procfs), its status alone tells of a change.
struct TOldFileChange {
  int readError = 0;     // it could not be read again: what it grants now is not known
  bool changed = false;  // its mode, owner, group or ACL differ from the look's, or were not read
  struct stat status {};
  TAccessList access;
};
// Reads `old` again (ReadStatusAndAccessAgain) and tells what changed.
TOldFileChange ReadChangeOf(TOldFile& old);

}  // namespace platform
