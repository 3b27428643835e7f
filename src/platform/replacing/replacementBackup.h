// The backup of the file that a replacing write replaces: "NAME.bak" beside
// it, in the directory that the write opened, of the very file that the
// write judged. It makes the link or the copy that waits for its name
// where one is needed before the rename, and places the file that waits
// (replacedFile.h) at the backup's name once the replacement took place.
//
// Invariant: the backup is made under the guards of the target's own name.
// Where the file system exchanges two names in one step, it is the file
// replaced itself, which the exchange puts at the temporary's name as the
// new file takes the target's: nothing needs to be linked, copied or even
// read, unless the lock against cleaners cannot be had (another process's
// lock keeps it out, no descriptor is left for it): then a copy. Elsewhere it is a hard link of the file judged, made
// before the rename from the directory's descriptor, never through a link,
// never over a file that stands at its name, never when the replacement was
// refused; where no link is to be had (a file system without hard links)
// or the link's own lock against cleaners cannot be had, it
// is a copy of the file judged, read from the descriptor that judged it,
// with that file's owner, group, permission and access ACL as far as the
// caller may give them (carriedAccess.h), narrowed with the new file to a
// change made up to the rename, and read again once the replacement took
// place where the old file was written in place since. One that must be
// made before the rename and cannot be stops the replacement (the
// caller's): the rename would take the version replaced. A copy whose own
// lock is refused is one that cannot be made, unless the write's own
// temporary found a file system that keeps no locks.
//
// Invariant: the file that waits takes the backup's name only once the
// replacement took place, where a target would be taken (free; a regular
// file, in a shared directory the caller's or the directory owner's): so a
// save that fails, or a rename that the kernel refuses, leaves the earlier
// backup as it was and makes none. In a shared directory another user's
// file at the backup's name stays, and the backup is then not made while
// the replacement goes on; so too where the backup's name would be too
// long: the file replaced stays at its temporary name, no longer noted,
// until the next replacement of the same target removes it as abandoned. A
// backup that another save made meanwhile of this save's new file stays:
// the file that this save replaced is older. Where that backup is a copy,
// its bytes tell it: the same as the new file's, at the backup's name since
// this save's rename, while the target's name holds another file. The
// placing runs while an end waits on the file that waits
// (TReplacedFile::HoldTheEnd, or its note adopted from the exchange), so an
// end keeps the version replaced in the target or the backup.
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/replacing/carriedAccess.h"
#include "platform/replacing/freeName.h"
#include "platform/replacing/temporaryNames.h"

namespace platform {

struct TOldFile;
struct TOldFileChange;
class TReplacedFile;

class TReplacementBackup {
 public:
  // The backup's name for the target's name `finalName`.
  static std::string NameFor(const std::string& finalName);

  // The write's directory (borrowed), its target's name there, and what
  // the write's own temporary found of its file system's locks: a copy
  // whose lock is refused where one was had is a copy that cannot be made.
  void Begin(int directory, const std::string& finalName, TLocksThere locks);
  // Makes `replaced`, before the rename, a hard link of `old`, the file
  // judged, at a temporary name of the rule, or a copy of it where no link
  // is to be had: 0 or why not (EACCES for a file the caller may neither
  // link nor read, why `old` has no open for reading where a link cannot
  // be held; the copy's errno); no link where the name no longer holds
  // `old`.
  int Prepare(const TOldFile& old, TReplacedFile& replaced);
  // Right after the replacement took place: where `replaced` is a copy of
  // `old` and `old` was written since the copy read it (its size or its
  // modification time changed: another process wrote it in place), it is
  // copied again, so that the backup holds the file as it was replaced.
  // Where that copy cannot be made the earlier one stays, and
  // CopyAgainError tells why until Place drops it for a later save's
  // backup.
  void CopyAgainIfWritten(const TOldFile& old, TReplacedFile& replaced);
  int CopyAgainError() const { return copyAgainError_; }
  // A copy takes on what changed of the old file up to the rename, as the
  // new file does (TCarriedAccess::NarrowToChanged).
  void NarrowCopyToChanged(const TOldFileChange& change, const TReplacedFile& replaced);
  // Right before the new file begins to take the target's name: what the
  // backup's name holds then is no backup of the new file.
  void LookBeforeTheRename();
  // The replacement of the file judged by the new file (`newFile`, its
  // descriptor) took place: moves `replaced` to the backup's name, and lets
  // it go; 0 or why not (ENAMETOOLONG for a name of 252 bytes or more,
  // EACCES for another user's file there in a shared directory, EEXIST for
  // what is no regular file), and then the file replaced stays at
  // KeptName; ENOENT where it left its temporary name, whatever holds it
  // now. 0 too where a later save's backup of the new file holds the
  // backup's name: `replaced` goes.
  int Place(TReplacedFile& replaced, int newFile);
  // After Place failed: the temporary's name that holds the file replaced.
  const std::string& KeptName() const { return keptName_; }

 private:
  // The two ways to the file that waits: 0 or the errno.
  int Link(const TOldFile& old, TReplacedFile& replaced);
  int Copy(const TOldFile& old, TReplacedFile& replaced);
  // Puts `replaced` at the backup's name over `held`, which holds it: 0,
  // EAGAIN where the name changed, or the errno.
  int PutOver(TReplacedFile& replaced, const struct stat& held);
  // After the file that waits took the backup's name: 0 where that name
  // holds it; else what it holds goes back to the temporary's name, which
  // is let go (ENOENT).
  int GiveBackUnlessKept(TReplacedFile& replaced);
  // Whether `held`, at the backup's name, is a later save's copy of the new
  // file, whose status is `written`.
  bool IsACopyOfTheNewFile(const struct stat& held, int newFile, const struct stat& written) const;
  // A later save's backup of the new file stays, and `replaced`, older,
  // goes: 0.
  int GiveWayToALaterBackup(TReplacedFile& replaced);

  int directory_ = -1;
  std::string finalName_;
  TLocksThere locks_ = TLocksThere::kNotKnown;
  std::string keptName_;
  // Where the file that waits is a copy: its access, which it narrows, and
  // the old file's status as the copy began to read it.
  bool copied_ = false;
  TCarriedAccess copyAccess_;
  struct stat copiedFrom_ {};
  int copyAgainError_ = 0;
  // What held the backup's name right before the rename.
  bool heldBeforeTheRename_ = false;
  struct stat beforeTheRename_ {};
  // Where the file system keeps a free backup's name neither by a rename
  // nor by a link.
  TNameClaim claim_;
};

}  // namespace platform
