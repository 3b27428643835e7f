// Taking a name that was free at the last look, only while it still is:
// the rename that keeps a name free, else a hard link (which the kernel
// never makes over a file), else a claim of the name by an empty file of
// the caller's, made as open(2) with O_CREAT makes one. What takes the
// name meanwhile is never replaced unlooked-at: the caller looks at it and
// judges it as any file there.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace platform {

// Whether a link's errno tells of a file system without hard links (FAT
// answers EPERM, some FUSE file systems EOPNOTSUPP), or of a kernel or a
// sandbox's filter that does not know the call (ENOSYS): either way no
// link is to be had there.
bool HasNoHardLinks(int error);

// Whether a rename with a flag (an exchange of two names, a rename that
// keeps its target free) failed for want of the flag alone: a file system
// that does not know it answers EINVAL, a kernel or a sandbox's filter
// that does not know the call ENOSYS or EPERM. Another way is tried
// instead, and answers for itself where the kernel refuses either (an
// immutable file, a sticky directory's rule).
bool RenameFlagRefused(int error);

// Gives the file at the free name `from` the name `to` in `directory` only
// while `to` is free: EEXIST when a file took it. Where the rename that
// keeps the name free is refused (RenameFlagRefused), `from` gets the name
// as a second link, and then loses its own; EPERM (or the like) where the
// file system has no hard links.
int RenameToFreeName(int directory, const std::string& from, const std::string& to);

// A rename between two names of one file does nothing and answers 0: where
// another process made the target's name a second name of the renamed
// file, the file's own name still holds it after the rename, and goes as
// the rename would have taken it.
void DropNameTheRenameLeft(int directory, const std::string& name, const struct stat& file);

// The caller's claim of a free name: an empty file of its own, where the
// file system can keep the name from being replaced neither by a rename nor
// by a link. It is not noted for an end to remove: it holds the target's
// own name, which another save may take with a file of its own at any
// moment, and an end would then remove that file. An end, as a crash,
// leaves the empty claim at the name.
class TNameClaim {
 public:
  // Whether `file`, as it is now, is this claim as it was made: empty, its
  // modification time unchanged. A rename moves the ctime of the file it
  // replaces, and a change of its permission writes nothing: only what was
  // written into it makes it a file with a version of its own.
  bool HoldsAsMade(const struct stat& file) const;
  // The claim holds the name no longer: a file was renamed over it.
  void Forget() { claimed_ = false; }
  // Removes the claim where it still holds the name. No call removes a
  // name only while it holds a given file: a file that another process
  // renames over the claim in the instant between the look and the removal
  // is removed in its place (in a sticky directory only the caller's own
  // processes and the directory owner's may rename over it).
  void Drop(int directory, const std::string& name);

 private:
  friend int TakeFreeName(int, const std::string&, const std::string&, TNameClaim&, mode_t);
  bool claimed_ = false;
  struct stat claim_ {};
};

// Gives the file `from` the free name `to` (an end waits meanwhile for the
// caller's note of `from`: TUnfinishedFile::Freeing): 0 once it took it;
// EEXIST where a file holds `to` now (one that took it meanwhile, or
// `claim`, made here with `claimMode` where the file system has neither the
// rename that keeps a free name nor hard links), which the caller looks at
// and judges; else the errno. No rename took place unless it answers 0:
// `from` still holds its name and its lock.
int TakeFreeName(int directory, const std::string& from, const std::string& to, TNameClaim& claim,
                 mode_t claimMode);

}  // namespace platform
