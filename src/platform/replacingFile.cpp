// The replacing write's steps in their order; each unit under replacing/
// holds one concern of them.
#include "platform/replacingFile.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/pathWalk.h"
#include "platform/replacing/abandonedTemporaries.h"
#include "platform/replacing/oldFile.h"
#include "platform/replacing/temporaryNames.h"

namespace platform {

namespace {

std::string FinalName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Flushes, syncs to its device and closes a written stream, so that a crash
// or power loss right after the rename cannot leave an empty file where the
// user's file was. A write that failed earlier leaves only the stream's
// error flag behind (the failed flush inside a seek, say, whose bytes are
// gone), so the flag is read first. Answers 0 or the errno of the first
// step that failed, with the step in `failed`.
int FinishStream(std::FILE* stream, TReplaceStep& failed) {
  failed = TReplaceStep::kWrite;
  if (stream == nullptr) return EBADF;
  int error = 0;
  errno = 0;
  if (std::ferror(stream)) {
    error = EIO;
  } else if (std::fflush(stream) != 0 || ::fsync(::fileno(stream)) != 0) {
    error = errno ? errno : EIO;
  }
  errno = 0;
  if (std::fclose(stream) != 0 && error == 0) {
    failed = TReplaceStep::kClose;
    error = errno ? errno : EIO;
  }
  return error;
}

}  // namespace

bool HasFinalName(const std::string& path) {
  const std::string name = FinalName(path);
  return !name.empty() && name != "." && name != "..";
}

TReplacingFile::~TReplacingFile() { Discard(nullptr); }

std::FILE* TReplacingFile::Create(const std::string& target, unsigned newFileMode, int& error, TReplaceStep& failed) {
  Discard(nullptr);
  keepBackup_ = false;
  backupError_ = 0;
  backupIsAnEarlierCopy_ = false;
  backupPath_.clear();
  replacedKeptPath_.clear();
  // 1. The kernel reads a name up to its first NUL: such a text names
  // another file than it says, and gives a temporary outside the rule.
  failed = TReplaceStep::kResolve;
  TWalkedPath walked;
  error = target.find('\0') == std::string::npos ? WalkPath(target, walked) : EINVAL;
  // A directory on the way that cannot be reached keeps the temporary from
  // being made.
  if (error != 0 && error != EINVAL && !walked.refused) failed = TReplaceStep::kCreate;
  if (error != 0) return nullptr;
  directory_ = walked.directory;
  newFileMode_ = newFileMode;
  directoryReadable_ = walked.directoryReadable;
  finalName_ = std::move(walked.finalName);
  directoryPath_ = walked.directoryPath;
  backupPath_ = walked.directoryPath + TReplacementBackup::NameFor(finalName_);
  backup_.Begin(directory_, finalName_);
  replaced_.Begin(directory_);
  // 2. Judged, and what it grants read, before anything is created or
  // written: a replacement that could not carry it over is refused now
  // rather than after a long write. Commit looks again.
  TOldFile old;
  error = LookAtOldFile(directory_, finalName_, old, failed);
  if (error != 0) {
    Discard(nullptr);
    return nullptr;
  }
  // 3.
  failed = TReplaceStep::kCreate;
  RemoveAbandonedTemporaries(directory_, finalName_);
  // 4. Private while it is written, so that it grants nothing that the old
  // file may deny by the time it is replaced; a default ACL of the
  // directory grants nothing at this mode either (its mask is empty).
  lock_ = CreateLockedTemporary(directory_, finalName_, old.exists ? 0600 : newFileMode, temporaryName_, unfinished_);
  error = lock_ >= 0 ? 0 : errno ? errno : EIO;
  access_.Begin(lock_, old.exists);
  // The old file's list is tried on the temporary while it is private.
  if (error == 0 && old.hasAccessList) {
    failed = TReplaceStep::kAccessList;
    error = TryAccessList(lock_, old.access);
  }
  std::FILE* stream = nullptr;
  if (error == 0) {
    failed = TReplaceStep::kCreate;
    // Programs started while the stream is open inherit neither the
    // temporary nor its lock.
    const int fd = ::fcntl(lock_, F_DUPFD_CLOEXEC, 0);
    if (fd >= 0 && (stream = ::fdopen(fd, "w+b")) == nullptr) ::close(fd);
    if (stream == nullptr) error = errno ? errno : EIO;
  }
  if (stream == nullptr) {
    Discard(nullptr);
    return nullptr;
  }
  temporaryPath_ = walked.directoryPath + temporaryName_;
  return stream;
}

int TReplacingFile::Commit(std::FILE* stream, TReplaceStep& failed) {
  // 5.
  int error = FinishStream(stream, failed);
  if (error == 0 && temporaryName_.empty()) error = EBADF;
  if (error == 0) error = PutInPlace(failed);
  if (error != 0) {
    Discard(nullptr);
    return error;
  }
  temporaryName_.clear();  // it is the target now
  // 13.
  if (directoryReadable_ && ::fsync(directory_) != 0) {
    failed = TReplaceStep::kSyncDirectory;
    error = errno;
  }
  Release();
  return error;
}

// The old file is looked at after the long steps, and once more right
// before the rename, after the last sync: a narrowing made while the new
// file was written, or while it was synced, holds; one that changed the
// file between the two looks has it taken on anew. After the last write
// too, since a write by anyone but root drops setuid and setgid again.
int TReplacingFile::PutInPlace(TReplaceStep& failed) {
  int error = EAGAIN;
  for (int look = 0; look < kLooksAtAChangingName; ++look) {
    // A backup tells of the file that the rename replaces, none where the
    // name fell free.
    backupError_ = 0;
    backupIsAnEarlierCopy_ = false;
    replacedKeptPath_.clear();
    // 6.
    TOldFile old;
    if ((error = LookAtOldFile(directory_, finalName_, old, failed)) != 0) return error;
    bool lookAgain = false;
    error = old.exists ? ReplaceOldFile(old, lookAgain, failed) : TakeTheFreeName(lookAgain, failed);
    if (!lookAgain) return error;
  }
  return error;
}

// Where the name fell free, the rename must not replace a file that took it
// since (another user's, planted in a shared directory, which root's rename
// would replace): what holds it then is looked at and judged in turn.
int TReplacingFile::TakeTheFreeName(bool& lookAgain, TReplaceStep& failed) {
  failed = TReplaceStep::kRename;
  unfinished_.Freeing();
  const int error = TakeFreeName(directory_, temporaryName_, finalName_, claim_, newFileMode_);
  if (error == 0) {
    unfinished_.Forget();
    return 0;
  }
  // The temporary still holds its name and its lock.
  unfinished_.Created();
  lookAgain = error == EEXIST;
  return error;
}

int TReplacingFile::ReplaceOldFile(TOldFile& old, bool& lookAgain, TReplaceStep& failed) {
  if (IsTheNewFile(old.status)) return DropTemporaryName(failed);
  // 8.
  if (const int error = access_.TakeOn(old, failed)) return error;
  failed = TReplaceStep::kResolve;
  struct stat last {};
  if (::fstatat(directory_, finalName_.c_str(), &last, AT_SYMLINK_NOFOLLOW) != 0 && errno != ENOENT) return errno;
  lookAgain = !SameFile(last, old.status) || !Unchanged(old.status, last);
  if (lookAgain) return EAGAIN;
  // The caller's claim of a free name is kept as any file until it was
  // replaced: another program may write into it up to that moment.
  const bool keep = keepBackup_;
  if (keep) backup_.LookBeforeTheRename();
  // 9 and 10.
  int error = 0;
  switch (ExchangeWithOldFile(old, keep, error, failed)) {
    case TExchange::kDone:
      break;
    case TExchange::kNotExchangeable:
      if ((error = RenameOverOldFile(old, keep, lookAgain, failed)) != 0) return error;
      break;
    case TExchange::kNameChanged:
      lookAgain = true;
      return EAGAIN;
    case TExchange::kFailed:
      return error;
  }
  unfinished_.Forget();
  // 11 begins: a copy read before the old file's last write is read again.
  if (keep) backup_.CopyAgainIfWritten(old, replaced_);
  // The claim as it was made, empty, is no file to keep.
  struct stat replacedNow {};
  const bool claimAsMade = ::fstat(old.path.Get(), &replacedNow) == 0 && claim_.HoldsAsMade(replacedNow);
  claim_.Forget();
  // 12, read while the file replaced still has a name, and before the
  // backup takes its own, so that a copy takes the change on with the new
  // file.
  const TOldFileChange change = ReadChangeOf(old);
  backup_.NarrowCopyToChanged(change, replaced_);
  // 11; a file replaced that is not kept goes.
  if (keep && !claimAsMade && replaced_.Waits()) {
    backupError_ = backup_.Place(replaced_, lock_);
    if (!backup_.KeptName().empty()) replacedKeptPath_ = directoryPath_ + backup_.KeptName();
    // The earlier copy stands as the backup: the new file holds the name
    // already.
    if (backupError_ == 0 && backup_.CopyAgainError() != 0) {
      backupError_ = backup_.CopyAgainError();
      backupIsAnEarlierCopy_ = true;
    }
  }
  replaced_.Drop();
  access_.NarrowToChanged(change);
  return 0;
}

// The exchange gives the name the new file and the temporary's name what
// the name held at that instant, so nothing that took the name between the
// last look and the rename is lost: a file another user planted there, or
// another save's new file, goes back and is judged as any file there.
TReplacingFile::TExchange TReplacingFile::ExchangeWithOldFile(TOldFile& old, bool keep, int& error,
                                                              TReplaceStep& failed) {
  failed = TReplaceStep::kRename;
  // 9. Kept or not, the file replaced waits at the temporary's name a
  // moment, held against cleaners. Where that hold cannot be had (another
  // process's lock keeps it out and may be let go in that moment, no
  // descriptor is left for it), a file to keep is copied first, under a
  // lock of its own, and the file replaced goes at once. A copy that cannot
  // be made refuses the replacement: the file replaced would wait unheld,
  // and a cleaner could take the only version there is.
  if (replaced_.Hold(old) != 0 && keep) {
    if ((error = backup_.Prepare(old, replaced_)) != 0) {
      failed = TReplaceStep::kBackup;
      return TExchange::kFailed;
    }
    replaced_.HoldTheEnd();
  }
  // 10.
  unfinished_.Freeing();
  if (::renameat2(directory_, temporaryName_.c_str(), directory_, finalName_.c_str(), RENAME_EXCHANGE) != 0) {
    error = errno;
    unfinished_.Created();
    replaced_.Drop();
    if (RenameFlagRefused(error)) return TExchange::kNotExchangeable;
    // The name that fell free is looked at again.
    return error == ENOENT ? TExchange::kNameChanged : TExchange::kFailed;
  }
  struct stat swapped {};
  const int looked =
      ::fstatat(directory_, temporaryName_.c_str(), &swapped, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
  if (looked == 0 && SameFile(swapped, old.status)) {
    // Its copy is kept: the file replaced goes.
    if (replaced_.Waits()) {
      DropNameTheRenameLeft(directory_, temporaryName_, old.status);
      old.name.clear();
      return TExchange::kDone;
    }
    // The file replaced waits with the temporary's note, which is being
    // freed: an end that waits on the exchange waits on until the backup
    // has its name, or the file replaced is gone (TReplacedFile::Adopt).
    old.name = temporaryName_;
    replaced_.Adopt(temporaryName_, unfinished_, old.status);
    return TExchange::kDone;
  }
  // Another process had made the name a second name of the temporary: the
  // exchange between two names of one file did nothing. Or what the name
  // held left the temporary's name at once (a cleaner took the file
  // replaced once another process let its lock go): no file is there to
  // keep but its copy.
  if (looked == ENOENT || (looked == 0 && SameFile(swapped, access_.Status()))) {
    DropNameTheRenameLeft(directory_, temporaryName_, access_.Status());
    if (looked != ENOENT) replaced_.Drop();
    if (keep && looked == ENOENT && !replaced_.Waits()) backupError_ = ENOENT;
    return TExchange::kDone;
  }
  replaced_.Drop();
  const int back = ::renameat2(directory_, temporaryName_.c_str(), directory_, finalName_.c_str(),
                               RENAME_EXCHANGE) == 0 ? 0 : errno;
  if (back == 0 && IsTheNewFileAt(temporaryName_)) {
    unfinished_.Created();
    return TExchange::kNameChanged;
  }
  // The exchange back failed, or the names changed hands beyond what this
  // save can tell: what the temporary's name holds was never judged, and is
  // not the save's to remove or to keep as the backup.
  unfinished_.Forget();
  const std::string left = std::move(temporaryName_);
  temporaryName_.clear();
  if (!IsTheNewFileAt(finalName_)) {
    error = EAGAIN;
    return TExchange::kFailed;
  }
  // The new file holds the name: the save took place. The caller learns
  // where the file that it replaced stays, as where the backup cannot take
  // its name, or that nothing is left of it (a cleaner took it).
  old.name.clear();
  if (keep) {
    struct stat stays {};
    const int looked = ::fstatat(directory_, left.c_str(), &stays, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
    backupError_ = looked != 0 ? looked : back != 0 ? back : EAGAIN;
    if (looked == 0) replacedKeptPath_ = directoryPath_ + left;
  }
  return TExchange::kDone;
}

// The backup made before the rename, which replaces whatever holds the name
// at that instant.
int TReplacingFile::RenameOverOldFile(TOldFile& old, bool keep, bool& lookAgain, TReplaceStep& failed) {
  // 9. While the file judged still holds its own name. The link took a
  // moment in which the file judged may have left the name (removed, or
  // moved aside by a shared directory's owner) and another file taken it:
  // what holds the name then is looked at and judged anew, never renamed
  // over as found.
  if (keep) {
    const int prepared = backup_.Prepare(old, replaced_);
    struct stat last {};
    const int looked = ::fstatat(directory_, finalName_.c_str(), &last, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
    if (looked != 0 || !SameFile(last, old.status)) {
      replaced_.Drop();
      if (looked != 0 && looked != ENOENT) return looked;
      lookAgain = true;
      return EAGAIN;
    }
    // The rename takes the file judged its last name that this save can
    // reach: without the backup the version replaced would be gone.
    if (prepared != 0) {
      failed = TReplaceStep::kBackup;
      return prepared;
    }
  }
  // 10. From here on an end waits for the backup too: it keeps the version
  // replaced.
  failed = TReplaceStep::kRename;
  if (replaced_.Waits()) replaced_.HoldTheEnd();
  unfinished_.Freeing();
  if (::renameat(directory_, temporaryName_.c_str(), directory_, finalName_.c_str()) != 0) {
    const int error = errno;
    unfinished_.Created();
    replaced_.Drop();
    return error;
  }
  DropNameTheRenameLeft(directory_, temporaryName_, access_.Status());
  old.name = replaced_.Waits() ? replaced_.Name() : std::string();
  return 0;
}

bool TReplacingFile::IsTheNewFile(const struct stat& held) const {
  struct stat written {};
  return ::fstat(lock_, &written) == 0 && SameFile(held, written);
}

bool TReplacingFile::IsTheNewFileAt(const std::string& name) const {
  struct stat held {};
  return ::fstatat(directory_, name.c_str(), &held, AT_SYMLINK_NOFOLLOW) == 0 && IsTheNewFile(held);
}

// The caller's own processes may give the temporary the target's name, a
// stranger where the new file grants it reading and writing.
int TReplacingFile::DropTemporaryName(TReplaceStep& failed) {
  failed = TReplaceStep::kRename;
  unfinished_.Freeing();
  if (::unlinkat(directory_, temporaryName_.c_str(), 0) != 0) {
    const int error = errno;
    unfinished_.Created();
    return error;
  }
  unfinished_.Forget();
  claim_.Forget();
  return 0;
}

void TReplacingFile::Discard(std::FILE* stream) {
  if (stream != nullptr) std::fclose(stream);
  if (!temporaryName_.empty()) {
    unfinished_.Freeing();
    ::unlinkat(directory_, temporaryName_.c_str(), 0);
  }
  unfinished_.Forget();
  temporaryName_.clear();
  replaced_.Drop();
  if (directory_ >= 0) claim_.Drop(directory_, finalName_);
  Release();
}

void TReplacingFile::Release() {
  unfinished_.Forget();
  replaced_.Begin(-1);
  backup_.Begin(-1, {});
  // The lock goes with the last descriptor of the temporary's open file.
  if (lock_ >= 0) ::close(lock_);
  if (directory_ >= 0) ::close(directory_);
  lock_ = directory_ = -1;
  finalName_.clear();
  temporaryPath_.clear();
}

}  // namespace platform
