#include "platform/replacing/replacementBackup.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/pathWalk.h"
#include "platform/replacing/carriedAccess.h"
#include "platform/replacing/freeName.h"
#include "platform/replacing/oldFile.h"
#include "platform/replacing/temporaryNames.h"

namespace platform {

namespace {

constexpr char kBackupSuffix[] = ".bak";

}  // namespace

std::string TReplacementBackup::NameFor(const std::string& finalName) { return finalName + kBackupSuffix; }

void TReplacementBackup::Begin(int directory, const std::string& finalName) {
  Drop();
  keptName_.clear();
  directory_ = directory;
  finalName_ = finalName;
}

int TReplacementBackup::Prepare(const TOldFile& old) {
  Drop();
  keptName_.clear();
  if (finalName_.size() + sizeof kBackupSuffix - 1 > NAME_MAX) return ENAMETOOLONG;
  if (old.readable.Get() < 0) return EACCES;
  const int error = Link(old);
  return HasNoHardLinks(error) || error == EWOULDBLOCK ? Copy(old) : error;
}

// The old file is linked by its descriptor; a kernel before 6.10 links a
// descriptor only for a caller who may read any file, and there the name
// in the directory is linked instead, without following it, and kept only
// where it is the file judged. The link holds a shared lock of the old
// file's open for reading, so that no cleaner of abandoned temporaries
// (which takes an exclusive one) removes it while it waits for the rename,
// and so that another process's shared lock does not keep it out;
// EWOULDBLOCK where another process holds an exclusive one.
int TReplacementBackup::Link(const TOldFile& old) {
  lock_.Reset(::fcntl(old.readable.Get(), F_DUPFD_CLOEXEC, 0));
  if (lock_.Get() < 0) return errno;
  if (::flock(lock_.Get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    lock_.Reset(-1);
    return EWOULDBLOCK;
  }
  kept_ = old.status;
  const int error =
      MakeAtANameOfTheRule(directory_, finalName_, note_, temporaryName_, [&](const std::string& candidate) {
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
  if (error != 0) lock_.Reset(-1);
  return error;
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

}  // namespace

// A new file of the caller's, private while it is written, as the
// replacement's own temporary is; synced with what it took on.
int TReplacementBackup::Copy(const TOldFile& old) {
  const int fd = CreateLockedTemporary(directory_, finalName_, 0600, temporaryName_, note_);
  if (fd < 0) return errno ? errno : EIO;
  lock_.Reset(fd);
  TCarriedAccess access;
  access.Begin(fd, true);
  TReplaceStep step = TReplaceStep::kWrite;
  int error = CopyBytes(old.readable.Get(), fd);
  if (error == 0) error = access.TakeOn(old, step);
  if (error == 0) kept_ = access.Status();
  if (error != 0) Drop();
  return error;
}

// The whole of it runs while an end waits (HoldTheEnd): the temporary's
// name, the file replaced, is freed only by the rename that gives it the
// backup's name, and stays where none can.
int TReplacementBackup::Place() {
  const std::string backup = NameFor(finalName_);
  note_.Freeing();
  int error = EAGAIN;
  for (int look = 0; look < kLooksAtAChangingName && error == EAGAIN; ++look) {
    struct stat held {}, parent {};
    if (::fstat(directory_, &parent) != 0) {
      error = errno;
    } else if (::fstatat(directory_, backup.c_str(), &held, AT_SYMLINK_NOFOLLOW) != 0) {
      // The claim, empty, holds nothing of anyone's: it is judged as the
      // caller's own file.
      error = errno != ENOENT ? errno : TakeFreeName(directory_, temporaryName_, backup, claim_, S_IRUSR | S_IWUSR);
      if (error == EEXIST) error = EAGAIN;  // a file took the name: look at it
    } else if (SameFile(held, kept_)) {
      error = 0;  // the backup is there already; a rename between two names of one file does nothing
      DropNameTheRenameLeft(directory_, temporaryName_, kept_);
    } else if (!S_ISREG(held.st_mode)) {
      error = EEXIST;
    } else if ((error = MayUseInSharedDirectory(held, parent)) == 0 &&
               (error = MayRenameOverInStickyDirectory(held, parent)) == 0) {
      error = ::renameat(directory_, temporaryName_.c_str(), directory_, backup.c_str()) == 0 ? 0 : errno;
      if (error == 0) DropNameTheRenameLeft(directory_, temporaryName_, kept_);
    }
  }
  if (error == 0) claim_.Forget();
  if (error != 0) {
    keptName_ = temporaryName_;
    claim_.Drop(directory_, backup);
  }
  note_.Forget();
  temporaryName_.clear();
  lock_.Reset(-1);
  return error;
}

// A removal that fails leaves the temporary, as a crash does, to the next
// replacement's cleanup.
void TReplacementBackup::Drop() {
  if (directory_ >= 0) claim_.Drop(directory_, NameFor(finalName_));
  if (!temporaryName_.empty()) {
    note_.Freeing();
    ::unlinkat(directory_, temporaryName_.c_str(), 0);
  }
  note_.Forget();
  temporaryName_.clear();
  lock_.Reset(-1);
}

}  // namespace platform
