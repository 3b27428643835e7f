#include "platform/replacing/replacementBackup.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/descriptor.h"
#include "platform/pathWalk.h"
#include "platform/replacing/carriedAccess.h"
#include "platform/replacing/freeName.h"
#include "platform/replacing/oldFile.h"
#include "platform/replacing/replacedFile.h"

namespace platform {

namespace {

constexpr char kBackupSuffix[] = ".bak";

}  // namespace

std::string TReplacementBackup::NameFor(const std::string& finalName) { return finalName + kBackupSuffix; }

void TReplacementBackup::Begin(int directory, const std::string& finalName, TLocksThere locks) {
  keptName_.clear();
  copied_ = false;
  copyAgainError_ = 0;
  directory_ = directory;
  finalName_ = finalName;
  locks_ = locks;
}

// A name too long for the backup's still has the file replaced linked: it
// stays at its temporary name, as where the backup's name holds what it
// may not replace. A link that no lock holds (another process's lock keeps
// it out, or no descriptor is left for one) would wait for cleaners: a
// copy, under a lock of its own, waits instead.
int TReplacementBackup::Prepare(const TOldFile& old, TReplacedFile& replaced) {
  replaced.Drop();
  copied_ = false;
  if (replaced.Hold(old) == 0) {
    const int error = Link(old, replaced);
    if (!HasNoHardLinks(error)) return error;
  }
  return old.readable.Get() >= 0 ? Copy(old, replaced) : old.readError != 0 ? old.readError : EACCES;
}

// The old file is linked by its descriptor; a kernel before 6.10 links a
// descriptor only for a caller who may read any file, and there the name
// in the directory is linked instead, without following it, and kept only
// where it is the file judged. `replaced` holds it already.
int TReplacementBackup::Link(const TOldFile& old, TReplacedFile& replaced) {
  return replaced.Make(finalName_, old.status, [&](const std::string& candidate) {
    if (::linkat(old.path.Get(), "", directory_, candidate.c_str(), AT_EMPTY_PATH) == 0) return 0;
    if (errno != ENOENT) return errno;
    if (::linkat(directory_, finalName_.c_str(), directory_, candidate.c_str(), 0) != 0) return errno;
    struct stat linked {};
    const bool looked = ::fstatat(directory_, candidate.c_str(), &linked, AT_SYMLINK_NOFOLLOW) == 0;
    if (looked && SameFile(linked, old.status)) return 0;
    const int error = looked ? EAGAIN : errno;
    ::unlinkat(directory_, candidate.c_str(), 0);
    return error;
  });
}

namespace {

// Copies what `from` holds, from its start, to the end of `to`. 0 or the
// errno.
int CopyBytes(int from, int to) {
  std::vector<char> buffer(1 << 16);
  for (off_t offset = 0;;) {
    const ssize_t got = ::pread(from, buffer.data(), buffer.size(), offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got == 0 ? 0 : errno;
    for (ssize_t put = 0; put < got;) {
      const ssize_t wrote = ::write(to, buffer.data() + put, static_cast<size_t>(got - put));
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) return wrote == 0 ? EIO : errno;
      put += wrote;
    }
    offset += got;
  }
}

// Reads `size` bytes of `fd` from `offset` on into `into`: false where the
// file ends before, or the read fails.
bool ReadWhole(int fd, char* into, size_t size, off_t offset) {
  for (size_t got = 0; got < size;) {
    const ssize_t read = ::pread(fd, into + got, size - got, offset + static_cast<off_t>(got));
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) return false;
    got += static_cast<size_t>(read);
  }
  return true;
}

// Whether the first `size` bytes of `one` and `other` are the same.
bool HoldTheSameBytes(int one, int other, off_t size) {
  std::vector<char> ones(1 << 16), others(ones.size());
  for (off_t offset = 0; offset < size;) {
    const size_t part = static_cast<size_t>(std::min<off_t>(static_cast<off_t>(ones.size()), size - offset));
    if (!ReadWhole(one, ones.data(), part, offset) || !ReadWhole(other, others.data(), part, offset) ||
        std::memcmp(ones.data(), others.data(), part) != 0)
      return false;
    offset += static_cast<off_t>(part);
  }
  return true;
}

// A new file of the caller's, private while it is written, as the
// replacement's own temporary is; synced with what it took on. `read` is
// the old file as the copy began to read it.
int CopyOf(const TOldFile& old, const std::string& finalName, TLocksThere locks, TOnceMade onceMade,
           TReplacedFile& copy, TCarriedAccess& access, struct stat& read) {
  const int fd = copy.CreateLocked(finalName, 0600, locks, onceMade);
  if (fd < 0) return errno ? errno : EIO;
  access.Begin(fd, true);
  TReplaceStep step = TReplaceStep::kWrite;
  int error = ::fstat(old.readable.Get(), &read) == 0 ? 0 : errno;
  if (error == 0) error = CopyBytes(old.readable.Get(), fd);
  if (error == 0) error = access.TakeOn(old, step);
  if (error != 0) copy.Drop();
  return error;
}

// A write in place changes the size or the modification time; one of the
// same size within a tick of a coarse clock is not seen.
bool WrittenSince(const struct stat& read, const struct stat& now) {
  return now.st_size != read.st_size || now.st_mtim.tv_sec != read.st_mtim.tv_sec ||
         now.st_mtim.tv_nsec != read.st_mtim.tv_nsec;
}

}  // namespace

int TReplacementBackup::Copy(const TOldFile& old, TReplacedFile& replaced) {
  const int error = CopyOf(old, finalName_, locks_, TOnceMade::kNoted, replaced, copyAccess_, copiedFrom_);
  copied_ = error == 0;
  return error;
}

// The copy is read right before the rename on either road, so a look
// before the rename would see little that this one does not. The earlier
// copy is let go only once the new one is whole, and the new one is waited
// for by an end from its making on: the version replaced may be nowhere
// else than in the old file's descriptor by now.
void TReplacementBackup::CopyAgainIfWritten(const TOldFile& old, TReplacedFile& replaced) {
  copyAgainError_ = 0;
  struct stat now {};
  if (!copied_ || !replaced.Waits()) return;
  if (::fstat(old.readable.Get(), &now) != 0) {
    copyAgainError_ = errno;
    return;
  }
  if (!WrittenSince(copiedFrom_, now)) return;
  TReplacedFile again;
  again.Begin(directory_);
  TCarriedAccess againAccess;
  struct stat read {};
  copyAgainError_ = CopyOf(old, finalName_, locks_, TOnceMade::kWaitedFor, again, againAccess, read);
  if (copyAgainError_ != 0) return;
  replaced.Swap(again);
  again.Drop();
  copyAccess_ = againAccess;
  copiedFrom_ = read;
}

void TReplacementBackup::NarrowCopyToChanged(const TOldFileChange& change, const TReplacedFile& replaced) {
  if (copied_ && replaced.Waits()) copyAccess_.NarrowToChanged(change);
}

// The whole of it runs while an end waits (HoldTheEnd, or the exchange's
// note adopted): the temporary's name, the file replaced, is freed only by
// the rename that gives it the backup's name, and stays where none can.
// Each look begins at the temporary's name: a file replaced that no lock of
// this save's kept from cleaners (one the caller may not read, which root's
// cleanup opens) may have left it, and another save's temporary taken it.
int TReplacementBackup::Place(TReplacedFile& replaced, int newFile) {
  const std::string backup = NameFor(finalName_);
  keptName_.clear();
  replaced.HoldTheEnd();
  struct stat written {};
  int error = ::fstat(newFile, &written) == 0 ? EAGAIN : errno;
  for (int look = 0; look < kLooksAtAChangingName && error == EAGAIN && replaced.Waits(); ++look) {
    struct stat held {}, parent {};
    if ((error = replaced.HoldsIt()) != 0) {
      if (error == ENOENT) replaced.LetTheNameGo();
    } else if (::fstat(directory_, &parent) != 0) {
      error = errno;
    } else if (::fstatat(directory_, backup.c_str(), &held, AT_SYMLINK_NOFOLLOW) != 0) {
      // The claim, empty, holds nothing of anyone's: it is judged as the
      // caller's own file.
      error = errno != ENOENT ? errno
                              : TakeFreeName(directory_, replaced.Name(), backup, claim_, S_IRUSR | S_IWUSR);
      // A file took the name, or left the temporary's: look again.
      if (error == EEXIST || error == ENOENT) error = EAGAIN;
      if (error == 0) error = GiveBackUnlessKept(replaced);
    } else if (SameFile(held, replaced.File())) {
      error = 0;  // the backup is there already; a rename between two names of one file does nothing
      DropNameTheRenameLeft(directory_, replaced.Name(), replaced.File());
    } else if (SameFile(held, written)) {
      // Another save replaced this save's file meanwhile and kept it as its
      // backup: the file that this save replaced is older, and goes.
      error = GiveWayToALaterBackup(replaced);
    } else if (!S_ISREG(held.st_mode)) {
      error = EEXIST;
    } else if ((error = MayUseInSharedDirectory(held, parent)) == 0 &&
               (error = MayRenameOverInStickyDirectory(held, parent)) == 0) {
      error = IsACopyOfTheNewFile(held, newFile, written) ? GiveWayToALaterBackup(replaced) : PutOver(replaced, held);
    }
  }
  if (error == 0) claim_.Forget();
  if (error != 0) claim_.Drop(directory_, backup);
  const std::string left = replaced.LetGo();
  if (error != 0) keptName_ = left;
  copied_ = false;
  return error;
}

int TReplacementBackup::GiveWayToALaterBackup(TReplacedFile& replaced) {
  copyAgainError_ = 0;
  DropNameTheRenameLeft(directory_, replaced.Name(), replaced.File());
  return 0;
}

void TReplacementBackup::LookBeforeTheRename() {
  heldBeforeTheRename_ =
      ::fstatat(directory_, NameFor(finalName_).c_str(), &beforeTheRename_, AT_SYMLINK_NOFOLLOW) == 0;
}

// A later save's backup of this save's new file is a copy where there are
// no hard links and no exchange (elsewhere this save's own shared lock on
// the new file keeps that backup the file itself or a link of it): only its
// bytes tell it from another file. It took the backup's name after this
// save's rename (the file there before is no copy of a file that no one
// could see yet), and the target's name holds another file since. Each side
// is read through a descriptor of the very file judged: the new file's own,
// and an open of the backup's name that follows no link.
bool TReplacementBackup::IsACopyOfTheNewFile(const struct stat& held, int newFile, const struct stat& written) const {
  if (held.st_size != written.st_size ||
      (heldBeforeTheRename_ && SameFile(held, beforeTheRename_) && Unchanged(beforeTheRename_, held)))
    return false;
  struct stat named {}, opened {};
  const int looked = ::fstatat(directory_, finalName_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
  if (looked == 0 ? SameFile(named, written) : looked != ENOENT) return false;
  const TDescriptor backup(::openat(directory_, NameFor(finalName_).c_str(),
                                    O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  return backup.Get() >= 0 && ::fstat(backup.Get(), &opened) == 0 && SameFile(opened, held) &&
         HoldTheSameBytes(newFile, backup.Get(), written.st_size);
}

// By an exchange where the file system has it, as the new file takes the
// target's name: a file that took the backup's name in the instant before
// (another save's backup of this save's new file) goes back, and is looked
// at (EAGAIN); so does a file that took the temporary's name in the
// instant since the look (ENOENT: the file replaced left it).
int TReplacementBackup::PutOver(TReplacedFile& replaced, const struct stat& held) {
  const std::string backup = NameFor(finalName_);
  const std::string& temporary = replaced.Name();
  const struct stat& kept = replaced.File();
  if (::renameat2(directory_, temporary.c_str(), directory_, backup.c_str(), RENAME_EXCHANGE) != 0) {
    if (errno == ENOENT) return EAGAIN;
    if (!RenameFlagRefused(errno)) return errno;
    if (::renameat(directory_, temporary.c_str(), directory_, backup.c_str()) != 0) return errno;
    if (const int error = GiveBackUnlessKept(replaced)) return error;
    DropNameTheRenameLeft(directory_, temporary, kept);
    return 0;
  }
  struct stat placed {}, swapped {};
  const bool keptPlaced =
      ::fstatat(directory_, backup.c_str(), &placed, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(placed, kept);
  if (keptPlaced) {
    if (::fstatat(directory_, temporary.c_str(), &swapped, AT_SYMLINK_NOFOLLOW) != 0) return 0;
    // The earlier backup goes; an exchange between two names of one file
    // did nothing.
    if (SameFile(swapped, held) || SameFile(swapped, kept)) {
      ::unlinkat(directory_, temporary.c_str(), 0);
      return 0;
    }
  }
  if (::renameat2(directory_, temporary.c_str(), directory_, backup.c_str(), RENAME_EXCHANGE) == 0 &&
      keptPlaced && ::fstatat(directory_, temporary.c_str(), &swapped, AT_SYMLINK_NOFOLLOW) == 0 &&
      SameFile(swapped, kept))
    return EAGAIN;
  // The names changed hands beyond what this save can tell: what the
  // temporary's name holds is not the save's.
  replaced.LetTheNameGo();
  return keptPlaced ? EAGAIN : ENOENT;
}

// The look before the rename and the rename are two steps: a file that
// took the temporary's name in between goes back to it.
int TReplacementBackup::GiveBackUnlessKept(TReplacedFile& replaced) {
  struct stat placed {};
  const std::string backup = NameFor(finalName_);
  if (::fstatat(directory_, backup.c_str(), &placed, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(placed, replaced.File()))
    return 0;
  RenameToFreeName(directory_, backup, replaced.Name());
  replaced.LetTheNameGo();
  return ENOENT;
}

}  // namespace platform
