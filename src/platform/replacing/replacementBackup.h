// The backup of the file that a replacing write replaces: "NAME.bak" beside
// it, in the directory that the write opened, of the very file that the
// write judged.
//
// Invariant: the backup is made under the guards of the target's own name.
// Where the file system exchanges two names in one step, it is the file
// replaced itself, which the exchange puts at the temporary's name as the new
// file takes the target's: nothing needs to be linked, copied or even read,
// unless another process's lock keeps the lock against cleaners out (below).
// Elsewhere it is a hard link of the file judged, made before the rename from
// the directory's descriptor, never through a link, never over a file that
// stands at its name, never when the replacement was refused; where no link is
// to be had (a file system without hard links) or another process holds the
// file locked against the link's own lock, it is a copy of the file judged,
// read from the descriptor that judged it, with that file's owner, group,
// permission and access ACL as far as the caller may give them
// (carriedAccess.h), narrowed with the new file to a change made up to the
// rename. One that must be made before the rename (a link or a copy) and cannot
// be stops the replacement (the caller's): the rename would take the version
// replaced. The file replaced waits at a temporary name of the rule (noted for
// an end, and locked against cleaners of abandoned temporaries) and takes the
// backup's name only once the replacement took place, where a target would be
// taken (free; a regular file, in a shared directory the caller's or the
// directory owner's): so a save that fails, or a rename that the kernel
// refuses, leaves the earlier backup as it was and makes none. In a shared
// directory another user's file at the backup's name stays, and the backup is
// then not made while the replacement goes on; so too where the backup's name
// would be too long. A backup that another save made meanwhile of this save's
// new file stays: the file that this save replaced is older. The temporary's
// name is moved only while it holds the file kept: one that no lock kept from
// cleaners may have left it, and another save's temporary taken it.
//
// Invariant: an end at any moment keeps the version replaced. Before the
// new file begins to take the target's name, an end removes the backup's
// temporary and the target still holds the old file; from then on an end
// waits (within its bound, TUnfinishedFile::Freeing) until the backup has
// taken its name. Where it cannot take it, the temporary stays with the
// file replaced, no longer noted, until the next replacement of the same
// target removes it as abandoned; the earlier backup stays.
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/descriptor.h"
#include "platform/replacing/carriedAccess.h"
#include "platform/replacing/freeName.h"
#include "platform/unfinishedFiles.h"

namespace platform {

struct TOldFile;
struct TOldFileChange;

class TReplacementBackup {
 public:
  TReplacementBackup() = default;
  TReplacementBackup(const TReplacementBackup&) = delete;
  TReplacementBackup& operator=(const TReplacementBackup&) = delete;
  ~TReplacementBackup() { Drop(); }

  // The backup's name for the target's name `finalName`.
  static std::string NameFor(const std::string& finalName);

  // The write's directory (borrowed, open until Drop) and its target's name
  // there.
  void Begin(int directory, const std::string& finalName);
  // Keeps `old`, the file judged, at a temporary name of the rule, before
  // the rename. 0 or why not (EACCES for a file the caller may neither
  // link nor read); no link where the name no longer holds `old`.
  int Prepare(const TOldFile& old);
  bool Prepared() const { return !temporaryName_.empty(); }
  const std::string& TemporaryName() const { return temporaryName_; }
  // Right before the new file begins to take the target's name: an end
  // waits from now until Place or Drop.
  void HoldTheEnd() { note_.Freeing(); }
  // Right before the new file and `old` exchange names: keeps cleaners of
  // abandoned temporaries from the file replaced until Place or Drop.
  // EWOULDBLOCK where another process's exclusive lock keeps that lock out,
  // which it may let go at any moment: a file kept is then a copy, which
  // Prepare makes (under a lock of its own) before the exchange.
  int HoldForExchange(const TOldFile& old);
  // The exchange took place: `temporaryName`, noted in `note` as being
  // freed, holds `replaced`; both are taken over, as Prepare would have
  // made them, for Place, or for Drop where no backup is kept.
  void Adopt(std::string& temporaryName, TUnfinishedFile& note, const struct stat& replaced);
  // A copy takes on what changed of the old file up to the rename, as the
  // new file does (TCarriedAccess::NarrowToChanged).
  void NarrowCopyToChanged(const TOldFileChange& change);
  // The replacement of the file judged by `newFile` took place: moves the
  // temporary to the backup's name; 0 or why not (ENAMETOOLONG for a name
  // of 252 bytes or more, EACCES for another user's file there in a shared
  // directory, EEXIST for what is no regular file), and then the temporary
  // stays with the file replaced at KeptName; ENOENT where the file
  // replaced left the temporary's name, whatever holds it now.
  int Place(const struct stat& newFile);
  // After Place failed: the temporary's name that holds the file replaced.
  const std::string& KeptName() const { return keptName_; }
  // Removes the temporary where it did not take the backup's name, while it
  // holds the file that it was made for, and lets the old file's lock go.
  void Drop();

 private:
  // The two ways to the temporary: 0 or the errno.
  int Link(const TOldFile& old);
  int Copy(const TOldFile& old);
  int LockAgainstCleaners(const TOldFile& old);
  // Puts the temporary at the backup's name over `held`, which holds it: 0,
  // EAGAIN where the name changed, or the errno.
  int PutOver(const struct stat& held);
  // 0 while the temporary's name holds the file kept, ENOENT where it holds
  // none or another, else the errno.
  int HoldsTheFileKept() const;
  // After the temporary took the backup's name: 0 where that name holds the
  // file kept; else what it holds goes back to the temporary's name, which
  // is let go (ENOENT).
  int GiveBackUnlessKept();
  // What the temporary's name holds is not this save's: neither it nor an
  // end touches that name again.
  void LetTheNameGo();

  int directory_ = -1;
  std::string finalName_;
  std::string temporaryName_;
  std::string keptName_;
  // The file at the temporary name: the file judged, or its copy.
  struct stat kept_ {};
  // Keeps the temporary from cleaners of abandoned ones until it is placed.
  TDescriptor lock_;
  TUnfinishedFile note_;
  // Where the temporary is a copy: its access, which it narrows.
  bool copied_ = false;
  TCarriedAccess copyAccess_;
  // Where the file system keeps a free backup's name neither by a rename
  // nor by a link.
  TNameClaim claim_;
};

}  // namespace platform
