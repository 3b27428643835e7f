// The new file that replaces a user's file (a savegame, a container, the
// settings) once it is complete. It is written in the directory that the
// kernel reaches through the target's name as given: a symbolic link as the
// target is followed and the file it leads to is replaced, the link stays;
// nothing in the name is normalised as text, since "sub/.." after a link
// leads elsewhere than the text says. Every component of the name is
// followed here, in user space, as the kernel's walk follows it
// (pathWalk.h), so the kernel's protection of shared directories applies to
// every link on the way and at the end, whatever the machine's setting: in
// a shared directory (sticky, and writable by the world or by its group) a
// link is followed, and a file replaced, only when it belongs to the caller
// or to the directory's owner. Every step after that works on one
// descriptor of the directory reached, so the temporary file, the backup
// and the rename cannot end up in different places. None of it needs /proc.
//
// Invariant: every name that a replacing write touches (its target, the
// temporary, the backup) is judged as its target is. The backup is a hard
// link of the very file that the replacement judged and replaces, made from
// the directory's descriptor, never through a link, never over a file that
// stands at its name, never when the replacement was refused; in a shared
// directory another user's file at the backup's name stays, and the backup
// is then not made while the replacement goes on. The link is made first at
// a temporary name of the rule (noted as unfinished, and locked against
// cleaners of abandoned temporaries) and takes the backup's name only once
// the replacement took place, where a target would be taken: so a save
// that fails, or a rename that the kernel refuses, leaves the earlier
// backup as it was and makes none. The name is looked at again once that
// link is made: where it no longer holds the file judged, what holds it
// then is looked at and judged anew, never renamed over as found.
//
// Invariant: at no moment does the temporary grant anyone but its owner
// anything that the old file denies, and the new file grants no more than
// the old file does when it is replaced; so nobody else gets the caller's
// bytes unless the old file lets them read. Where that cannot be kept, the
// old file stays. (A temporary made for a free name has what a new file
// gets there until Commit, so whoever opened it before a private file took
// the name keeps what a new file made at Create would have granted.) A link
// or a file of another user in a shared directory, one that belongs to
// neither the caller nor the directory's owner or to an owner that the user
// namespace cannot name, is never followed, replaced or removed, also when
// it takes a free name right before the rename (where the kernel or the
// file system cannot rename to a free name only, the temporary takes it as
// a hard link, which is never made over a file; where the file system has
// no hard links either, an empty file of the caller's claims the name as
// open(2) with O_CREAT makes it, and the temporary is renamed over that
// claim, judged as any file there; a crash or an end in between leaves
// that empty file at the name, with what a new file gets there, and the
// next save replaces it as the caller's own file); a hard
// link that another user made there to a file of the caller's is that file,
// and is replaced as it would be (the new file grants what it granted); a
// link to the temporary itself puts the new file in place.
// What the rename replaces is what the last look found, but for the
// instant between that look and the rename (no call renames over a name
// only while it holds a given file): in a shared directory only the
// caller's processes and the directory's owner can free a name that holds
// the caller's file, and the owner may remove any file there anyway.
// Names of temporaries that another user took there cannot keep a save from
// its temporary.
//
// The new file takes the old one's owner, group, permission and access ACL
// as they stand at the last look right before it is replaced, after every
// sync (read from one file, the status again after the ACL; the ACL from
// the file opened for reading, or through /proc only where that is the
// kernel's procfs), where the caller may give them; a change made in the
// moment between that look and the rename is taken on after it, as far as
// it narrows what the new file grants. An old file whose ACL the kernel
// would not take for the new file (one naming a user that the namespace
// cannot name) is refused at Create, before anything is written;
// setuid goes with the owner and setgid with the group. An owner or a group
// that the user namespace cannot tell from others (userNamespaceIds.h) is
// not given. Where the owner or the group is not kept, the users this moves
// from one class of the permission into another get no more than they had
// (TAccessList). Other extended attributes are not carried over. It is a
// new file: another hard link to the old one keeps the old bytes.
//
// Temporary files follow one naming rule, "." + name + "." + N + ".tmp",
// where a name too long for that gives a cut of itself and a hash of the
// whole ("." + cut + "~" + hash + "~" + N + ".tmp"); N counts from 0 for a
// few numbers and is random (up to nine digits) past them. They carry an
// advisory lock for as long as they are written. A temporary of the rule
// that nobody holds was left by a save that ended on the way (a crash, a
// power cut) and is removed when the same target is replaced next; in a
// shared directory only the caller's and the directory owner's, since any
// other is another user's file. One that this process leaves when it ends
// at once goes then (unfinishedFiles.h), also when the end comes as the
// write frees its name: the end waits for the rename or the removal. The backup is the target's name
// plus ".bak".
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/descriptor.h"
#include "platform/unfinishedFiles.h"

namespace platform {

struct TOldFile;
struct TGiven;

// The step at which a replacement failed: kAccessList reads the old file's
// access ACL or gives it to the new one, kOwnerAndMode gives the new file
// the old one's owner, group and permission.
enum class TReplaceStep { kResolve, kAccessList, kCreate, kWrite, kOwnerAndMode, kClose, kRename, kSyncDirectory };

// Whether `path` ends in a name a file can take: not in "/", ".", "..".
bool HasFinalName(const std::string& path);

class TReplacingFile {
 public:
  TReplacingFile() = default;
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;
  // Removes the temporary file when it was neither committed nor discarded.
  ~TReplacingFile();

  // Refuses a `target` whose text holds a NUL byte (EINVAL), follows it as
  // open(2) with O_CREAT would under protected links and protected regular
  // files (EACCES for a link on the way or at the end, or a file, that
  // another user planted in a shared directory; EOPNOTSUPP for a name that
  // ends in a link of procfs; EPERM for a file in a sticky directory whose
  // rename the kernel would refuse the caller, since it belongs to neither
  // the caller nor the directory's owner), refuses it
  // when it is anything but a regular file or a name still free, reads the
  // existing file's access ACL, removes the target's temporaries that nobody
  // writes, and creates a new temporary beside the file the name leads to.
  // A new file gets `newFileMode` (before the umask, or with the directory's
  // default ACL, as open(2) gives it); a replacement stays private to the
  // caller while it is written.
  // Answers the stream open for reading and writing, owned by the caller
  // until Commit or Discard and closed in programs the caller starts; null
  // with the errno in `error` and the step in `failed`.
  std::FILE* Create(const std::string& target, unsigned newFileMode, int& error, TReplaceStep& failed);

  // Finishes `stream` and renames the temporary over the target. A write
  // that failed earlier leaves only the stream's error flag behind (the
  // failed flush inside a seek, say, whose bytes are gone), so the flag is
  // read first; then the stream is flushed, synced to its device and closed,
  // and fclose's answer counts too. Then the name is looked at again (and
  // once more after the last sync, right before the rename): the
  // file that holds it now is judged as Create judged the first (ELOOP for
  // a link), and the temporary takes on its owner, group, permission and
  // access ACL as far as the caller may give them, and is synced again. A
  // name that fell free leaves the temporary as it was made, and the rename
  // then replaces nothing: a file that takes the name meanwhile is looked at
  // and judged in turn. After the rename the directory is synced so that
  // the new name survives a power loss. The stream is closed in every case
  // and the temporary removed on any failure before the rename.
  // Answers 0, or the errno of the failed step (EIO for the error flag) with
  // the step in `failed`: kWrite for either sync of the temporary;
  // kSyncDirectory means the new file is in place and only its name may not
  // have reached the device yet. A temporary that cannot take on the old
  // file's access ACL never replaces it.
  int Commit(std::FILE* stream, TReplaceStep& failed);
  // Closes `stream` (when any) and removes the temporary: a replacement
  // given up.
  void Discard(std::FILE* stream);

  // Asks Commit to keep the file that it replaces as a backup: see the
  // invariant above. Call after Create.
  void KeepBackup() { keepBackup_ = true; }
  // After Commit: 0 when the backup was made or no file was replaced, else
  // why it was not (EACCES for another user's file at its name in a shared
  // directory or for an old file the caller may not read, EEXIST for what
  // is no regular file there, EWOULDBLOCK for an old file that another
  // process holds locked).
  int BackupError() const { return backupError_; }
  // The backup's name beside the file that the target's name leads to, as
  // a path like TemporaryPath's; set by Create.
  const std::filesystem::path& BackupPath() const { return backupPath_; }

  // The temporary file as a path, without links but procfs's, of the
  // directory that the target's name led to (relative where the name was).
  const std::filesystem::path& TemporaryPath() const { return temporaryPath_; }

 private:
  // Gives the written temporary the owner, group, permission and access ACL
  // of `old`, as far as the caller may, and syncs it; tells in `given` what
  // it took on. 0 or the errno with its step.
  int TakeOnOldFile(const TOldFile& old, TGiven& given, TReplaceStep& failed);
  // Renames the temporary, once it has taken on what holds the name, over
  // that name; 0 or the errno with its step.
  int PutInPlace(TReplaceStep& failed);
  int TakeFreeName(TReplaceStep& failed);
  // Makes an empty file of the caller's at the free target name; EEXIST
  // once it is there, else the errno.
  int ClaimFreeName();
  void DropClaim();
  // Links the judged `old` to a temporary name of the rule, noted as
  // unfinished, before the rename; 0 or why not (no link where the name no
  // longer holds `old`).
  int LinkBackupTemporary(const TOldFile& old);
  // Moves that link to the backup's name after the rename; 0 or why not.
  int PlaceBackup(const TOldFile& old);
  void DropBackupTemporary();
  // Frees the backup's temporary name by `free` (a rename or a removal, 0
  // or its errno), an end waiting meanwhile (TUnfinishedFile::Freeing).
  template <typename TFree>
  int FreeBackupTemporary(TFree free);
  // Whether `held` is the file written, and the removal of its temporary
  // name where another process linked it at the target's.
  bool IsTheNewFile(const struct stat& held) const;
  int DropTemporaryName(TReplaceStep& failed);
  void NarrowToChangedOldFile(TOldFile& old, const TGiven& given);
  void Release();

  // Grants no one but the caller anything: made for a file that was there,
  // or made so again before it takes on another (else it has what a new
  // file gets in its directory, or what it took on).
  bool private_ = false;
  bool keepBackup_ = false;
  int backupError_ = 0;
  std::filesystem::path backupPath_;
  bool directoryReadable_ = true;
  int directory_ = -1;
  int lock_ = -1;  // holds the temporary's lock across the stream's close
  std::string finalName_;
  std::string temporaryName_;
  std::filesystem::path temporaryPath_;
  TUnfinishedFile unfinished_;
  // The old file's second name until it takes the backup's name, and the
  // lock that keeps it from cleaners of abandoned temporaries meanwhile.
  std::string backupTemporaryName_;
  TDescriptor backupLock_;
  TUnfinishedFile backupUnfinished_;
  // The caller's claim of a free name, where the file system could not
  // keep the name from being replaced otherwise.
  unsigned newFileMode_ = 0666;
  bool claimed_ = false;
  struct stat claim_ {};
};

}  // namespace platform
