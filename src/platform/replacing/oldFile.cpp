// The old file's access ACL is read from a descriptor of that very file,
// never through its name, which may hold another file by then.
#include "platform/replacing/oldFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/pathWalk.h"

namespace platform {

namespace {

// Reads the list of a file that cannot be opened through its name, kept
// only while the name holds that file before and after: the callers read
// its status around this, and a file that leaves a name and comes back
// changes its ctime. EAGAIN where the name holds another file.
int ReadAccessThroughName(TOldFile& old) {
  struct stat held {};
  const auto holdsIt = [&] {
    return ::fstatat(old.directory, old.name.c_str(), &held, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(held, old.status);
  };
  if (!holdsIt()) return EAGAIN;
  int error = ReadAccessListAt(old.directory, old.name, old.access, old.hasAccessList);
  // A kernel that reads no list by name (before 6.13).
  if (error == ENOSYS) return EACCES;
  if (error == 0 && !holdsIt()) error = EAGAIN;
  return error;
}

// Reads the old file's access ACL from one open for reading, else (a file
// its owner may not read) from its descriptor's link in /proc, only where
// /proc is the kernel's procfs: a plain directory there may be anyone's,
// and would answer with their file's list; else through its name. The
// mode's list where the file has none. 0 or the errno.
int ReadAccessOf(TOldFile& old) {
  int error = 0;
  if (old.readable.Get() >= 0) {
    error = ReadAccessList(old.readable.Get(), old.access, old.hasAccessList);
  } else {
    const TDescriptor proc(::open("/proc", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    error = proc.Get() >= 0 && IsOnProcFileSystem(proc.Get())
                ? ReadAccessListOfName("/proc/self/fd/" + std::to_string(old.path.Get()), old.access,
                                       old.hasAccessList)
            : old.directory >= 0 && !old.name.empty() ? ReadAccessThroughName(old)
                                                      : EACCES;
  }
  if (error == 0 && !old.hasAccessList) old.access = TAccessList::FromMode(old.status.st_mode);
  return error;
}

}  // namespace

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool CleanersCannotOpen(const TOldFile& old) {
  const int error = old.readError;
  return old.readable.Get() < 0 && (error == EACCES || error == EPERM || error == EWOULDBLOCK);
}

bool Unchanged(const struct stat& before, const struct stat& after) {
  return before.st_ctim.tv_sec == after.st_ctim.tv_sec && before.st_ctim.tv_nsec == after.st_ctim.tv_nsec &&
         before.st_mode == after.st_mode && before.st_uid == after.st_uid && before.st_gid == after.st_gid;
}

int ReadStatusAndAccessAgain(TOldFile& old) {
  for (int look = 0; look < kLooksAtAChangingName; ++look) {
    struct stat after {};
    if (::fstat(old.path.Get(), &old.status) != 0) return errno;
    if (const int error = ReadAccessOf(old)) return error;
    if (::fstat(old.path.Get(), &after) != 0) return errno;
    if (Unchanged(old.status, after)) return 0;
  }
  return EAGAIN;
}

TOldFileChange ReadChangeOf(TOldFile& old) {
  // Its ctime moved with the rename, which took a name from it.
  const struct stat looked = old.status;
  const std::string lookedAccess = old.access.Bytes();
  const TAccessList lookedList = old.access;
  const bool lookedHasList = old.hasAccessList;
  TOldFileChange change;
  change.readError = ReadStatusAndAccessAgain(old);
  // A status that changed leaves the list unknown: the read fails.
  if (change.readError == EACCES && ::fstat(old.path.Get(), &old.status) == 0 &&
      old.status.st_mode == looked.st_mode && old.status.st_uid == looked.st_uid &&
      old.status.st_gid == looked.st_gid) {
    change.readError = 0;
    old.access = lookedList;
    old.hasAccessList = lookedHasList;
  }
  change.status = old.status;
  change.access = old.access;
  change.changed = change.readError != 0 || old.status.st_mode != looked.st_mode ||
                   old.status.st_uid != looked.st_uid || old.status.st_gid != looked.st_gid ||
                   old.access.Bytes() != lookedAccess;
  return change;
}

int LookAtOldFile(int directory, const std::string& name, TOldFile& old, TReplaceStep& failed) {
  for (int look = 0; look < kLooksAtAChangingName; ++look) {
    failed = TReplaceStep::kResolve;
    old = TOldFile();
    old.path.Reset(::openat(directory, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (old.path.Get() < 0) return errno == ENOENT ? 0 : errno;
    struct stat parent {}, opened {};
    if (::fstat(old.path.Get(), &old.status) != 0 || ::fstat(directory, &parent) != 0) return errno;
    if (!S_ISREG(old.status.st_mode))
      return S_ISLNK(old.status.st_mode) ? ELOOP : S_ISDIR(old.status.st_mode) ? EISDIR : EINVAL;
    if (const int error = MayUseInSharedDirectory(old.status, parent)) return error;
    // A rename that the kernel would refuse is refused before anything is
    // written.
    if (const int error = MayRenameOverInStickyDirectory(old.status, parent)) return error;
    failed = TReplaceStep::kAccessList;
    // A regular file's open for reading waits on nothing (O_NONBLOCK: not on
    // another process's lease) and makes no terminal the caller's.
    old.readable.Reset(
        ::openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    const int openError = errno;
    if (old.readable.Get() < 0 && (openError == ENOENT || openError == ELOOP)) continue;  // the name changed
    if (old.readable.Get() < 0) old.readError = openError;
    if (old.readable.Get() >= 0 && ::fstat(old.readable.Get(), &opened) != 0) return errno;
    if (old.readable.Get() >= 0 && !SameFile(opened, old.status)) continue;
    old.directory = directory;
    old.name = name;
    const int error = ReadAccessOf(old);
    if (error == EAGAIN) continue;  // the name changed
    if (error != 0) return error;
    struct stat after {};
    if (::fstat(old.path.Get(), &after) != 0) return errno;
    if (!Unchanged(old.status, after)) continue;
    old.exists = true;
    return 0;
  }
  old = TOldFile();
  return EAGAIN;
}

}  // namespace platform
