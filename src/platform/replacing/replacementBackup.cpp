#include "platform/replacing/replacementBackup.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/pathWalk.h"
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
  directory_ = directory;
  finalName_ = finalName;
}

// The old file is linked by its descriptor; a kernel before 6.10 links a
// descriptor only for a caller who may read any file, and there the name
// in the directory is linked instead, without following it, and kept only
// where it is the file judged. The link holds the lock of the old file's
// open for reading (a file the caller may not read gets no backup), so
// that no cleaner of abandoned temporaries removes it while it waits for
// the rename.
int TReplacementBackup::Prepare(const TOldFile& old) {
  Drop();
  if (finalName_.size() + sizeof kBackupSuffix - 1 > NAME_MAX) return ENAMETOOLONG;
  if (old.readable.Get() < 0) return EACCES;
  lock_.Reset(::fcntl(old.readable.Get(), F_DUPFD_CLOEXEC, 0));
  if (lock_.Get() < 0) return errno;
  if (::flock(lock_.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    lock_.Reset(-1);
    return EWOULDBLOCK;
  }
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

int TReplacementBackup::Place(const TOldFile& old) {
  const std::string backup = NameFor(finalName_);
  int error = EAGAIN;
  for (int look = 0; look < kLooksAtAChangingName && error == EAGAIN; ++look) {
    struct stat held {}, parent {};
    if (::fstat(directory_, &parent) != 0) {
      error = errno;
    } else if (::fstatat(directory_, backup.c_str(), &held, AT_SYMLINK_NOFOLLOW) != 0) {
      error = errno != ENOENT ? errno : FreeTemporary([&] {
        return RenameToFreeName(directory_, temporaryName_, backup);
      });
      if (error == EEXIST) error = EAGAIN;  // a file took the name: look at it
    } else if (SameFile(held, old.status)) {
      error = 0;  // the backup is there already; a rename between two names of one file does nothing
    } else if (!S_ISREG(held.st_mode)) {
      error = EEXIST;
    } else if ((error = MayUseInSharedDirectory(held, parent)) == 0 &&
               (error = MayRenameOverInStickyDirectory(held, parent)) == 0) {
      error = FreeTemporary([&] {
        if (::renameat(directory_, temporaryName_.c_str(), directory_, backup.c_str()) != 0) return errno;
        DropNameTheRenameLeft(directory_, temporaryName_, old.status);
        return 0;
      });
    }
  }
  Drop();
  return error;
}

template <typename TFree>
int TReplacementBackup::FreeTemporary(TFree free) {
  note_.Freeing();
  const int error = free();
  if (error != 0) {
    note_.Created();
    return error;
  }
  note_.Forget();
  temporaryName_.clear();
  return 0;
}

void TReplacementBackup::Drop() {
  if (!temporaryName_.empty())
    FreeTemporary([&] { return ::unlinkat(directory_, temporaryName_.c_str(), 0) == 0 ? 0 : errno; });
  note_.Forget();
  temporaryName_.clear();
  lock_.Reset(-1);
}

}  // namespace platform
