// The file replaced is judged at its name by its status, as every name the
// replacing write touches is.
#include "platform/replacing/replacedFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/replacing/freeName.h"
#include "platform/replacing/oldFile.h"
#include "platform/replacing/temporaryNames.h"

namespace platform {

void TReplacedFile::Begin(int directory) {
  Drop();
  directory_ = directory;
}

// The lock is shared, so that another process's shared lock does not keep
// it out; a cleaner takes an exclusive one. A lock refused for any reason
// (no lock records left, say) holds nothing: a cleaner's may succeed.
int TReplacedFile::Hold(const TOldFile& old) {
  Drop();
  if (old.readable.Get() < 0) return CleanersCannotOpen(old) ? 0 : old.readError;
  lock_.Reset(::fcntl(old.readable.Get(), F_DUPFD_CLOEXEC, 0));
  if (lock_.Get() < 0) return errno;
  if (::flock(lock_.Get(), LOCK_SH | LOCK_NB) != 0) {
    const int error = errno;
    lock_.Reset(-1);
    return error;
  }
  return 0;
}

int TReplacedFile::Make(const std::string& finalName, const struct stat& file,
                         const std::function<int(const std::string& candidate)>& make) {
  file_ = file;
  const int error = platform::MakeAtANameOfTheRule(directory_, finalName, note_, name_, make);
  if (error != 0) lock_.Reset(-1);
  return error;
}

int TReplacedFile::CreateLocked(const std::string& finalName, mode_t mode, TLocksThere locks, TOnceMade onceMade) {
  Drop();
  const int fd = CreateLockedTemporary(directory_, finalName, mode, name_, note_, locks, onceMade);
  if (fd < 0) return -1;
  lock_.Reset(fd);
  if (::fstat(fd, &file_) != 0) {
    const int error = errno;
    Drop();
    errno = error;
    return -1;
  }
  return fd;
}

void TReplacedFile::Swap(TReplacedFile& other) {
  std::swap(directory_, other.directory_);
  name_.swap(other.name_);
  std::swap(file_, other.file_);
  std::swap(lock_, other.lock_);
  note_.Swap(other.note_);
}

void TReplacedFile::Adopt(std::string& temporaryName, TUnfinishedFile& note, const struct stat& file) {
  name_ = std::move(temporaryName);
  temporaryName.clear();
  TakeOverTheNoteBeingFreed(note);
  file_ = file;
}

int TReplacedFile::HoldsIt() const {
  struct stat held {};
  if (::fstatat(directory_, name_.c_str(), &held, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  return SameFile(held, file_) ? 0 : ENOENT;
}

void TReplacedFile::LetTheNameGo() {
  note_.Forget();
  name_.clear();
}

std::string TReplacedFile::LetGo() {
  std::string name = std::move(name_);
  name_.clear();
  note_.Forget();
  lock_.Reset(-1);
  return name;
}

// Only while the name holds the file that waits: another save may have
// taken it since (a cleaner of a save that runs beside this one removed the
// file where no lock kept it).
void TReplacedFile::Drop() {
  if (!name_.empty()) {
    note_.Freeing();
    DropNameTheRenameLeft(directory_, name_, file_);
  }
  LetGo();
}

}  // namespace platform
