// The new file that replaces a user's file (a savegame, a container, the
// settings, a saved project) once it is complete. None of it needs /proc.
//
// What it guarantees:
//  - The target holds the file it held until the new one is written whole,
//    synced and closed, and then the new one: a cut write, a refused step or
//    a backup that has to be made first and cannot be leaves it as it was.
//    A save whose new file took the name answers no failure but that of
//    the directory's sync (13).
//  - Every name it touches is reached as open(2) with O_CREAT reaches it
//    under protected links and protected regular files, from one descriptor
//    of the directory reached: never through a link, never into a file that
//    another user planted in a shared directory.
//  - The new file grants no more than the old one when it is replaced, and
//    at no step does the temporary grant anyone but its owner more.
//  - An end at any moment keeps the version replaced in the target or in
//    "NAME.bak", and removes what this process was writing.
//
// The roads from the last look (8) on:
//  - The exchange road: the new file and the old exchange names in one step,
//    so whatever took the name in the instant before goes back to it; the
//    file replaced waits at the temporary's name for the backup's, or goes.
//  - The rename road, where the file system cannot exchange names (NFS,
//    exFAT, many FUSE file systems): the backup is made first (a hard link,
//    or a copy), then the new file is renamed over the name.
//  - A name that fell free is taken only while it is still free (7).
//
// The units: pathWalk.h follows the name (1); replacing/oldFile.h looks at
// what holds it (2, 6); replacing/abandonedTemporaries.h and
// temporaryNames.h clean up and make the temporary (3, 4); unfinishedFiles.h
// notes it for an end; replacing/freeName.h takes a free name (7);
// replacing/carriedAccess.h carries the old file's access over (8, 12);
// replacing/replacedFile.h holds the file replaced while it waits (9 to 11);
// replacing/replacementBackup.h makes the link or the copy and places it at
// "NAME.bak" (9, 11).
//
// The steps, in the order they are taken, each with what it guarantees:
//
// Create
//  1. The name is followed (pathWalk.h) as open(2) with O_CREAT follows it
//     under protected links and protected regular files, whatever the
//     machine's setting, one component at a time, nothing normalised as
//     text ("sub/.." after a link leads elsewhere than the text says). In
//     a shared directory (sticky, writable by the world or by its group) a
//     link is followed, and a file replaced, only when it is the caller's
//     or the directory owner's; an owner that the user namespace cannot
//     name is nobody's. A link as the target is followed and the file it
//     leads to replaced; the link stays. Every later step works from one
//     descriptor of the directory reached, so the temporary, the backup and
//     the rename cannot end up in different places.
//  2. The old file is looked at (replacing/oldFile.h): anything but a
//     regular file or a free name is refused, so is a file whose rename the
//     kernel would refuse, and a file whose access ACL the kernel would not
//     take for the new file; all before anything is written.
//  3. Temporaries of the target that no running process writes are removed
//     (replacing/abandonedTemporaries.h); in a directory that cannot be
//     listed, those at the names that a save running alone takes.
//  4. The temporary is made at a free name of the rule
//     (replacing/temporaryNames.h), locked, noted for an end
//     (unfinishedFiles.h), private to the caller where a file was there,
//     else with what a new file gets there; its stream is closed in
//     programs started meanwhile. A lock that the kernel refuses (no room
//     for its record) refuses the save: another save's cleaner could take
//     the file unlocked. Only a file system that keeps no locks at all (it
//     answers ENOLCK, ENOSYS or EOPNOTSUPP to this first lock) has it
//     written unlocked, and the backup's copy too: no cleaner can lock
//     there either.
// Commit
//  5. The stream is finished: its error flag, flush, sync and close all
//     count; any failure keeps the old file and removes the temporary.
//  6. The name is looked at again; what holds it now is judged as step 2
//     judged the first file.
//  7. A name that fell free is taken only while it is still free
//     (replacing/freeName.h); a file that takes it meanwhile is looked at
//     and judged in turn (back to 6). Where an empty file of the caller's
//     claims the name first, that claim is replaced as any file, and kept
//     as the backup unless it is still as it was made once replaced:
//     another program may have written into it. A save that fails removes
//     the claim only while it is as it was made.
//  8. Over a file, the temporary takes on its owner, group, permission and
//     access ACL (replacing/carriedAccess.h), as far as the caller may give
//     them, and is synced; at no moment does it grant anyone but its owner
//     what the old file denies. The name is looked at once more: a file
//     that changed or left it meanwhile goes back to 6.
// The exchange road
//  9. Backup or not, the file replaced is held against cleaners of
//     abandoned temporaries (replacing/replacedFile.h) for the moment it
//     will wait at the temporary's name. Where that hold cannot be had
//     (another process's lock keeps it out and may be let go at any moment;
//     no descriptor, or no lock record, is left for it), a file to keep is
//     copied first (replacing/replacementBackup.h), under a lock of its
//     own; a copy that cannot be made, or whose own lock is refused where
//     the temporary's was had, refuses the replacement.
// 10. The temporary and the name exchange names: the name holds the new
//     file, the temporary's name what the name held at that instant. The
//     file judged waits there, adopted with the temporary's note, which is
//     being freed: an end that waits on the exchange waits on. Where its
//     copy waits instead, it goes at once. What is not the file judged
//     (another file took the name meanwhile) is given its name back and
//     looked at as in 6; where that exchange fails, the new file stays at
//     the name and that file at the temporary's, which the caller learns. A
//     name that another process made a second name of the temporary holds
//     the new file already: the temporary's own name goes.
// The rename road (the exchange answers EINVAL, ENOSYS or EPERM)
//  9. When asked, the file judged is kept first at a temporary name: a hard
//     link, or a copy where there are no hard links or the link's own lock
//     cannot be had (as in the exchange road's 9). A name that no longer
//     holds it goes back to 6. One that cannot be kept (a copy that cannot
//     be written whole, or locked as in the exchange road's 9; a file the
//     caller may neither link nor read) refuses the replacement: the rename
//     would take the version replaced.
// 10. The temporary is renamed over the name, which it replaces whatever
//     holds it at that instant; from right before it an end waits for the
//     backup too. A name that another process made a second name of the
//     temporary holds the new file already: the temporary's own name goes.
// Both roads
// 11. A copy that waits, read before another process wrote the old file in
//     place (its size or modification time changed since), is made again
//     from the descriptor that judged the old file, which holds it whatever
//     names it lost; an end waits for that copy from its making on, and the
//     earlier one goes once it is whole. Where it cannot be made, the
//     earlier copy stays, and the caller learns that it lacks that write.
//     The file that waits takes "NAME.bak" where a target would be taken,
//     by an exchange too, unless another save kept this save's new file
//     there meanwhile (a link of it, the file itself, or a copy with its
//     bytes that came after the rename while the name holds another file
//     since), and only while its temporary's name holds it: what took that
//     name instead goes back to it. Where no backup is asked for, it goes.
//     From the moment the new file begins to take the name (10) an end
//     waits until the backup has its name too; where it cannot take it, the
//     file replaced stays at its temporary name, which the caller learns.
// 12. A change of the old file in the moment between the last look and the
//     rename is taken on by the new file and by a backup that is a copy, as
//     far as it narrows what they grant.
// 13. The directory is synced, so that the new name survives a power loss
//     (not a directory the caller may not read: open(2) syncs none either).
//
// The windows that remain:
//  window                     | what is kept or lost                     | why
//  ---------------------------+------------------------------------------+-----------------------------------------
//  The rename road, between   | A file that took the name in that        | No call renames over a name only while
//  the last look (8) and the  | instant is replaced, and so is one that  | it holds a given file. In a shared
//  rename (10)                | took the backup's name (11).             | directory only the caller's processes
//                             |                                          | and the directory's owner can free a
//                             |                                          | name that holds the caller's file there,
//                             |                                          | and the owner may remove any file there
//                             |                                          | anyway.
//
//  Two saves of one target,   | The later save's backup of this save's   | A copy is a new file: nothing but its
//  where names cannot be      | new file is a copy, told by its bytes: a | bytes tells what it was copied from.
//  exchanged and there are no | file that took the backup's name after   | (Where there are links, the new file's
//  hard links                 | this save's rename, with the new file's  | shared lock keeps another save's link of
//                             | bytes, while the name holds another      | it from becoming a copy.)
//                             | file, is taken for it, and this save's   |
//                             | older backup goes; so is a file with     |
//                             | those very bytes that another program    |
//                             | put there in that moment.                |
//
//  The exchange road, between | A file there that no lock of this save's | Nothing but a lock keeps cleaners from a
//  the exchange (10) and the  | keeps (one that took the name in the     | name, and none can be taken on a file
//  look at what it brought    | instant before, a file replaced that the | before the exchange brings it.
//                             | caller may not read, one whose other     |
//                             | process let its lock go) can be removed  |
//                             | by another save's cleanup; that save's   |
//                             | temporary, made at the name freed, is    |
//                             | then given the target's name back and    |
//                             | judged as a file there.                  |
//
//  The exchange road, where   | The new file holds the name, and the     | Only an exchange gives a name back
//  another file took the name | save succeeds. The file that came to the | without a moment in which another file
//  before the exchange (10)   | temporary's name stays there, named to   | can take it, and an exchange can fail as
//  and the exchange back      | the caller as a file replaced whose      | any call can.
//  fails                      | backup cannot take its name is, or is    |
//                             | gone where a cleaner took it (ENOENT):   |
//                             | no backup is made of it, since it was    |
//                             | never judged.                            |
//
//  A file replaced that the   | It waits unlocked: no cleaner of the     | No lock can be had on a file without
//  caller may not read, or    | caller's can open it, but a save of the  | opening it, and an open for writing
//  that another process's     | same target that root or the file's      | would break another process's lease.
//  lease kept the open out,   | owner (whose own file it is in a shared  | A file that could not be opened for
//  while it waits (9 to 11)   | directory too) starts in that moment, or | another reason (no descriptor left)
//                             | any that starts once the lease goes,     | is not kept unlocked: it refuses a
//                             | removes it. The backup is then not made  | replacement that keeps a backup.
//                             | (ENOENT), and a temporary that took that |
//                             | name stays its maker's.                  |
//
//  A temporary made for a     | Whoever opened it before a private file  | At Create the name was free: it gets
//  free name, until Commit    | took the name keeps what a new file made | what open(2) gives a new file there, and
//                             | at Create would have granted.            | takes on a file that holds the name only
//                             |                                          | at Commit (8).
//
//  Neither the rename that    | A crash or an end (which holds the       | Only a file at the name keeps another's
//  keeps a name free nor hard | temporary's sync) leaves an empty file   | file from taking it, and an end does not
//  links: between the claim   | of the caller's at the name, with what a | remove the claim: another save may have
//  (7) and the rename         | new file gets there; the next save       | taken the name by then. No call removes
//                             | replaces it as the caller's own. A save  | a name only while it holds a given file
//                             | that fails removes it only while it is   | unchanged.
//                             | as it was made: a write into it in the   |
//                             | instant between that look and the        |
//                             | removal goes with it.                    |
//
//  An end at once (the        | It removes the temporaries that this     | The end waits up to a second for each
//  end-of-run guard, a third  | process noted, and waits while a name is | noted file, and a save holds up to two
//  request)                   | being freed and from 10 until the backup | across the rename (the temporary's and
//                             | has its name: the version replaced is in | the file replaced's): a stuck file
//                             | the target or the backup. One that       | system must not keep the process alive.
//                             | outwaits its bound (a stuck file system) |
//                             | leaves the file replaced at its          |
//                             | temporary name. A temporary that found   |
//                             | no room among the files noted (sixteen   |
//                             | at once) is waited for all the same,     |
//                             | while it is made and while its name is   |
//                             | freed, and left to the next save's       |
//                             | cleanup.                                 |
//
//  A file system that keeps   | The temporary, and a backup's copy, are  | Nothing but a lock tells a cleaner that
//  no locks (NFS or CIFS      | written unlocked: a cleaner that can     | a temporary's writer lives, and a file
//  without a lock manager, a  | lock there (on another machine whose     | system that keeps none cannot tell it.
//  kernel without file        | lock manager answers) may remove them.   |
//  locking)                   |                                          |
//
//  A crash or a power cut     | The temporaries stay until the next      | Nothing of this process runs after it.
//                             | replacement of the same target removes   |
//                             | them (3); one between the rename and the |
//                             | backup's leaves the file replaced only   |
//                             | at its temporary name until then.        |
//
//  An old file that the       | Its access ACL is read through /proc     | Without an open file of its own, a list
//  caller may not open        | where that is the kernel's procfs, else  | can be read only through a name that
//                             | through its name while it holds the      | leads to the file.
//                             | file, which a kernel before 6.13 cannot  |
//                             | do: there such a replacement is refused  |
//                             | at Create. Where it has no name left     |
//                             | when it is read after the rename (no     |
//                             | exchange, no backup), a change of its    |
//                             | list alone in the moment before the      |
//                             | rename is not seen.                      |
//
//  A backup that is a copy,   | The copy is made again once the new file | A copy can be read only before the
//  where another process      | holds the name. One that cannot be made  | rename, which no call makes only while a
//  writes the old file in     | then (no room, an I/O error) leaves the  | file is unchanged; once the new file
//  place after the copy read  | earlier copy as the backup, without that | holds the name, the replacement can no
//  it                         | write, which the caller learns. A write  | longer be refused. Once an end has
//                             | that keeps the size, within one tick of  | begun, no file is made that it would
//                             | a coarse clock, is not seen. An end from | have to wait for.
//                             | another thread in the instant between    |
//                             | the rename and the making of that copy   |
//                             | leaves the earlier copy at its temporary |
//                             | name.                                    |
//
//  Always                     | Another hard link to the old file keeps  | A new file is a new file.
//                             | the old bytes; extended attributes other |
//                             | than the access ACL are not carried      |
//                             | over.                                    |
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/replacing/carriedAccess.h"
#include "platform/replacing/freeName.h"
#include "platform/replacing/replaceStep.h"
#include "platform/replacing/replacedFile.h"
#include "platform/replacing/replacementBackup.h"
#include "platform/unfinishedFiles.h"

namespace platform {

struct TOldFile;

// Whether `path` ends in a name a file can take: not in "/", ".", "..".
bool HasFinalName(const std::string& path);

class TReplacingFile {
 public:
  TReplacingFile() = default;
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;
  // Removes the temporary file when it was neither committed nor discarded.
  ~TReplacingFile();

  // Steps 1 to 4. Refuses a `target` whose text holds a NUL byte (EINVAL);
  // EACCES for a link on the way or at the end, or a file, that another
  // user planted in a shared directory; EOPNOTSUPP for a name that ends in
  // a link of procfs; EPERM for a file in a sticky directory whose rename
  // the kernel would refuse the caller; the lock's errno (ENOMEM) where the
  // kernel refuses the temporary's lock. A new file gets `newFileMode`
  // (before the umask, or with the directory's default ACL, as open(2)
  // gives it).
  // Answers the stream open for reading and writing, owned by the caller
  // until Commit or Discard; null with the errno in `error` and the step in
  // `failed`.
  std::FILE* Create(const std::string& target, unsigned newFileMode, int& error, TReplaceStep& failed);

  // Steps 5 to 13. The stream is closed in every case and the temporary
  // removed on any failure before the rename. Answers 0, or the errno of
  // the failed step (EIO for the stream's error flag) with the step in
  // `failed`: kWrite for either sync of the temporary; kBackup where the
  // backup had to be made before the rename and could not be (a copy that
  // could not be written whole or locked, EACCES for an old file the caller may
  // neither link nor read where names cannot be exchanged), and the old
  // file stays; kSyncDirectory means the new file is in place and only its
  // name may not have reached the device yet. A temporary that cannot take
  // on the old file's access ACL never replaces it.
  int Commit(std::FILE* stream, TReplaceStep& failed);
  // Closes `stream` (when any) and removes the temporary: a replacement
  // given up.
  void Discard(std::FILE* stream);

  // Asks Commit to keep the file that it replaces as a backup (steps 9 and
  // 11). Call after Create.
  void KeepBackup() { keepBackup_ = true; }
  // After Commit: 0 when the backup was made or no file was replaced, else
  // why it was not (EACCES for another user's file at its name in a shared
  // directory, EEXIST for what is no regular file there, ENAMETOOLONG for a
  // name of 252 bytes or more, ENOENT where the file replaced left its
  // temporary name before the backup took its own; where another save's
  // file took the name right before the exchange and the exchange that
  // gives it back fails, that exchange's errno, and the file stays at the
  // temporary's name, ReplacedFilePath, or ENOENT where it is gone).
  // Another process's lock on the old file makes the backup a copy, and so
  // does a file system without hard links where names cannot be exchanged.
  int BackupError() const { return backupError_; }
  // After Commit, where BackupError is not 0 and the backup took its name
  // all the same: it is a copy of the file replaced read before another
  // process last wrote that file in place, and the copy made again once the
  // new file held the name could not be (BackupError tells why).
  bool BackupIsAnEarlierCopy() const { return backupIsAnEarlierCopy_; }
  // The backup's name beside the file that the target's name leads to, as
  // a path like TemporaryPath's; set by Create.
  const std::filesystem::path& BackupPath() const { return backupPath_; }
  // After Commit, where a file was replaced and the backup could not take
  // its name: the temporary that holds the file replaced, until the next
  // replacement of the same target removes it as abandoned; else empty.
  const std::filesystem::path& ReplacedFilePath() const { return replacedKeptPath_; }

  // The temporary file as a path, without links but procfs's, of the
  // directory that the target's name led to (relative where the name was).
  const std::filesystem::path& TemporaryPath() const { return temporaryPath_; }

 private:
  // Steps 6 to 12, until what holds the name stays as it was looked at. 0
  // or the errno with its step.
  int PutInPlace(TReplaceStep& failed);
  // Step 7; `lookAgain` where a file holds the name now.
  int TakeTheFreeName(bool& lookAgain, TReplaceStep& failed);
  // Steps 8 to 12 over the file `old`; `lookAgain` where the name changed.
  int ReplaceOldFile(TOldFile& old, bool& lookAgain, TReplaceStep& failed);
  // What the exchange road's steps 9 and 10 came to: the name holds the
  // new file; the file system cannot exchange names, nothing was done and
  // the rename road follows; the name holds another file than the one
  // judged, which is looked at again; or a failure, with its errno and
  // step.
  enum class TExchange { kDone, kNotExchangeable, kNameChanged, kFailed };
  // The exchange road's steps 9 and 10, with the copy of 9 only where
  // `keep`; the errno of kFailed in `error`.
  TExchange ExchangeWithOldFile(TOldFile& old, bool keep, int& error, TReplaceStep& failed);
  // The rename road's steps 9 and 10; `lookAgain` where the name changed.
  int RenameOverOldFile(TOldFile& old, bool keep, bool& lookAgain, TReplaceStep& failed);
  // Whether `held`, or what `name` holds, is the file written.
  bool IsTheNewFile(const struct stat& held) const;
  bool IsTheNewFileAt(const std::string& name) const;
  // Another process gave the temporary the target's name as a second name:
  // its own name goes, as a rename would take it.
  int DropTemporaryName(TReplaceStep& failed);
  void Release();

  bool keepBackup_ = false;
  int backupError_ = 0;
  bool backupIsAnEarlierCopy_ = false;
  std::filesystem::path backupPath_;
  std::filesystem::path replacedKeptPath_;
  std::string directoryPath_;
  bool directoryReadable_ = true;
  int directory_ = -1;
  int lock_ = -1;  // holds the temporary's lock across the stream's close
  std::string finalName_;
  std::string temporaryName_;
  std::filesystem::path temporaryPath_;
  TUnfinishedFile unfinished_;
  unsigned newFileMode_ = 0666;
  TCarriedAccess access_;
  TNameClaim claim_;
  TReplacementBackup backup_;
  TReplacedFile replaced_;
};

}  // namespace platform
