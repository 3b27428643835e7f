// Following a target's name to the file it leads to, the locked temporary
// beside that file with the old file's owner, group, permission and access
// ACL, and the rename and syncs that put it in place.
#include "platform/replacingFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <vector>

#include "platform/accessList.h"
#include "platform/descriptor.h"
#include "platform/pathWalk.h"
#include "platform/userNamespaceIds.h"

namespace platform {

// The file that holds a name in the target's directory, as one look at it
// found it: status and access ACL come from the same file, unchanged while
// they were read. The descriptors hold that very file for as long as this
// lives, whatever holds its name by then.
struct TOldFile {
  bool exists = false;
  struct stat status {};
  TAccessList access;  // the mode's, where the file has no ACL
  bool hasAccessList = false;
  TDescriptor path;      // O_PATH
  TDescriptor readable;  // open for reading; none where the caller may not read it
};

// What the temporary took on from the old file: its status after it, and
// the access that was given (the old file's, narrowed where the owner or
// the group was not kept) with the special bits.
struct TGiven {
  struct stat status {};
  TAccessList access;
  bool hasAccessList = false;
  mode_t special = 0;
};

namespace {

// The first numbers of a target's temporaries are tried in turn, so that a
// save that runs alone takes 0; past them the number is random, so that
// another user who took the names of the rule in a shared directory cannot
// block a save there.
constexpr unsigned kNumbersInTurn = 4;
// Random numbers are below this (nine digits) and a save tries this many of
// them before it gives up: it finds them all taken only where nearly a
// billion names of the rule are.
constexpr unsigned kRandomNumbers = 1000000000;
constexpr unsigned kRandomNumbersTried = 32;
constexpr char kTemporarySuffix[] = ".tmp";
constexpr char kBackupSuffix[] = ".bak";
constexpr size_t kSuffixLength = sizeof kTemporarySuffix - 1;

constexpr size_t DecimalDigits(unsigned number) { return number < 10 ? 1 : 1 + DecimalDigits(number / 10); }
// Hex digits of the hash that tells long names with the same cut apart.
constexpr size_t kHashDigits = 16;

// The forms that the naming rule has had, the one used now first; the
// cleanup knows them all, since a temporary that an earlier run abandoned
// has the form of its time. A form leaves room for numbers of so many
// digits in a directory entry, which sets the longest name it keeps whole;
// a longer name is cut, with a hash of the whole, or was kept whole.
enum class TLongName { kCutBetweenCharacters, kCutAtTheByte, kWhole };
struct TNamingForm {
  size_t numberDigits;
  TLongName longName;
};
constexpr TNamingForm kNamingForms[] = {
    {DecimalDigits(kRandomNumbers - 1), TLongName::kCutBetweenCharacters},
    // Numbers up to 9999, tried in turn.
    {4, TLongName::kCutBetweenCharacters},
    {4, TLongName::kCutAtTheByte},
    // For as long as a temporary with a one-digit number fit.
    {1, TLongName::kWhole},
};

// FNV-1a, 64 bits: the whole long name in a few characters.
uint64_t NameHash(const std::string& name) {
  uint64_t hash = 14695981039346656037ull;
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return hash;
}

// A long name's first `cut` bytes, less the start of a character that the
// cut would split (at most three bytes of it), since some file systems take
// only names of valid UTF-8.
size_t CutBetweenCharacters(const std::string& name, size_t cut) {
  for (int back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80; ++back) --cut;
  return cut;
}

// What the temporaries of `name` in `form` start with, up to their number.
// The "~" before a long name's number keeps its temporaries from reading as
// those of another name, whose number always follows a ".".
std::string TemporaryStem(const std::string& name, const TNamingForm& form) {
  if (form.longName == TLongName::kWhole || name.size() + 2 + form.numberDigits + kSuffixLength <= NAME_MAX)
    return "." + name + ".";
  char hash[kHashDigits + 1];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(NameHash(name)));
  size_t cut = NAME_MAX - (3 + kHashDigits + form.numberDigits + kSuffixLength);
  if (form.longName == TLongName::kCutBetweenCharacters) cut = CutBetweenCharacters(name, cut);
  return "." + name.substr(0, cut) + "~" + hash + "~";
}

// The stems of every form, the one created now first; a form that gave a
// name no temporary that fits is left out.
std::vector<std::string> TemporaryStems(const std::string& name) {
  std::vector<std::string> stems;
  for (const TNamingForm& form : kNamingForms) {
    std::string stem = TemporaryStem(name, form);
    if (stem.size() + 1 + kSuffixLength <= NAME_MAX && std::find(stems.begin(), stems.end(), stem) == stems.end())
      stems.push_back(std::move(stem));
  }
  return stems;
}

std::string TemporaryFileName(const std::string& name, unsigned number) {
  return TemporaryStem(name, kNamingForms[0]) + std::to_string(number) + kTemporarySuffix;
}

bool IsTemporaryFileName(const std::string& candidate, const std::vector<std::string>& stems) {
  if (candidate.size() <= kSuffixLength ||
      candidate.compare(candidate.size() - kSuffixLength, kSuffixLength, kTemporarySuffix) != 0)
    return false;
  for (const std::string& stem : stems) {
    if (candidate.size() <= stem.size() + kSuffixLength || candidate.compare(0, stem.size(), stem) != 0) continue;
    const std::string number = candidate.substr(stem.size(), candidate.size() - stem.size() - kSuffixLength);
    if (number.find_first_not_of("0123456789") == std::string::npos) return true;
  }
  return false;
}

std::string FinalName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// How often a name is looked at again whose file changes while it is looked
// at, or that a file takes while the temporary is renamed to it, before the
// replacement gives up.
constexpr int kLooksAtAChangingName = 4;

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether a file's status read twice tells of no change in between: every
// change of the mode, the owner, the group or the ACL moves the ctime, and
// those fields are compared too, since a coarse clock may give a change the
// ctime that the file had.
bool Unchanged(const struct stat& before, const struct stat& after) {
  return before.st_ctim.tv_sec == after.st_ctim.tv_sec && before.st_ctim.tv_nsec == after.st_ctim.tv_nsec &&
         before.st_mode == after.st_mode && before.st_uid == after.st_uid && before.st_gid == after.st_gid;
}

// Reads the old file's access ACL from a descriptor of that very file: one
// open for reading, else (a file its owner may not read) its descriptor's
// link in /proc, only where /proc is the kernel's procfs: a plain directory
// there may be anyone's, and would answer with their file's list.
// The mode's list where the file has none. 0 or the errno.
int ReadAccessOf(TOldFile& old) {
  int error = 0;
  if (old.readable.Get() >= 0) {
    error = ReadAccessList(old.readable.Get(), old.access, old.hasAccessList);
  } else {
    const TDescriptor proc(::open("/proc", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    error = proc.Get() >= 0 && IsOnProcFileSystem(proc.Get())
                ? ReadAccessListOfName("/proc/self/fd/" + std::to_string(old.path.Get()), old.access,
                                       old.hasAccessList)
                : EACCES;
  }
  if (error == 0 && !old.hasAccessList) old.access = TAccessList::FromMode(old.status.st_mode);
  return error;
}

// Reads the status and the access ACL of `old` again, from its
// descriptors, until both come from one moment. 0 or the errno.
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

// Looks at `name` in `directory` without following a link and judges what
// holds it as the name's end was judged when it was followed: a link (one
// that took the place of the file followed), anything but a regular file,
// or a file planted in a shared directory is refused. The status is read
// again after the ACL, and a file that changed in between (setuid taken
// away, say) is looked at anew, so that neither comes from before a change
// the other saw. 0 with `old`, or the errno with its step in `failed`
// (EAGAIN for a file that kept changing).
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
    if (old.readable.Get() >= 0 && ::fstat(old.readable.Get(), &opened) != 0) return errno;
    if (old.readable.Get() >= 0 && !SameFile(opened, old.status)) continue;
    if (const int error = ReadAccessOf(old)) return error;
    struct stat after {};
    if (::fstat(old.path.Get(), &after) != 0) return errno;
    if (!Unchanged(old.status, after)) continue;
    old.exists = true;
    return 0;
  }
  old = TOldFile();
  return EAGAIN;
}

// A temporary of the rule whose lock can be had is written by no one: its
// writer ended before the rename. It is removed only while the name still
// holds the file that was locked, and in a shared directory (`listed` is
// the directory's status) only when it is not another user's: a file there
// that looks like a temporary may be anything of that user's, which the
// kernel lets nobody but root remove.
// One that took on an old file's permission denying its owner reading
// (0200, 0000) before its save ended stays where the caller is not root:
// it cannot be opened to take its lock. Lifting its permission first is
// no way out: until the lock is had it may be a live writer's file, past
// its last change of permission and about to replace its target.
void RemoveIfAbandoned(int directory, const struct stat& listed, const std::string& candidate) {
  // Never blocks: not on the lock (another thread of this process may be
  // writing this very file), and not on a FIFO planted under the name.
  const int fd = ::openat(directory, candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat opened {}, named {};
  if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && MayUseInSharedDirectory(opened, listed) == 0 &&
      ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      ::fstatat(directory, candidate.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
      named.st_ino == opened.st_ino)
    ::unlinkat(directory, candidate.c_str(), 0);
  ::close(fd);
}

void RemoveAbandonedTemporaries(int directory, const std::string& name) {
  struct stat listed {};
  if (::fstat(directory, &listed) != 0) return;
  const int listing = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* entries = ::fdopendir(listing);
  if (entries == nullptr) {
    ::close(listing);
    return;
  }
  const std::vector<std::string> stems = TemporaryStems(name);
  std::vector<std::string> candidates;
  while (const dirent* entry = ::readdir(entries))
    if (IsTemporaryFileName(entry->d_name, stems)) candidates.emplace_back(entry->d_name);
  ::closedir(entries);
  for (const std::string& candidate : candidates) RemoveIfAbandoned(directory, listed, candidate);
}

// Random bits from the kernel's device, for where its call gives none (an
// old kernel, a sandbox that filters the call).
bool RandomBitsFromTheDevice(uint64_t& bits) {
  const int device = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (device < 0) return false;
  const bool read = ::read(device, &bits, sizeof bits) == static_cast<ssize_t>(sizeof bits);
  const int error = errno;
  ::close(device);
  errno = error;
  return read;
}

// A number below kRandomNumbers that no one can foresee; false with errno
// where the system gives none.
bool RandomNumber(unsigned& number) {
  uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits) && !RandomBitsFromTheDevice(bits))
    return false;
  number = static_cast<unsigned>(bits % kRandomNumbers);
  return true;
}

// Makes a file at a free temporary name of the rule for `name`: the first
// numbers in turn, then random ones. `make` answers 0 when it made a file
// at the name it is given, EEXIST for a name that is taken (or that it
// passed over), else the errno that ends the search. Each name is reserved
// in `unfinished` from before `make` and noted once the file is there.
// 0 with the name in `made`, or the errno.
template <typename TMake>
int MakeAtANameOfTheRule(int directory, const std::string& name, TUnfinishedFile& unfinished, std::string& made,
                         TMake make) {
  for (unsigned attempt = 0; attempt < kNumbersInTurn + kRandomNumbersTried; ++attempt) {
    unsigned number = attempt;
    if (attempt >= kNumbersInTurn && !RandomNumber(number)) return errno ? errno : EIO;
    const std::string candidate = TemporaryFileName(name, number);
    unfinished.Reserve(directory, candidate);
    const int error = make(candidate);
    if (error == 0) {
      unfinished.Created();
      made = candidate;
      return 0;
    }
    unfinished.Forget();
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

// Creates a free temporary name of the rule and locks it. Answers the
// descriptor, or -1 with errno. A name that a cleaner opened in between (it
// holds the lock, or removed the file already) is passed over. Where the
// file system has no locks the file is written unlocked: no cleaner can
// lock it there either. The temporary is noted in `unfinished` only once
// it is locked: a cleaner that came first may have freed the name for
// another writer already, whose file an end must not remove.
int CreateLockedTemporary(int directory, const std::string& name, mode_t mode, std::string& created,
                          TUnfinishedFile& unfinished) {
  int locked = -1;
  const int error = MakeAtANameOfTheRule(directory, name, unfinished, created, [&](const std::string& candidate) {
    const int fd = ::openat(directory, candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return errno;
    struct stat status {};
    if ((::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) && ::fstat(fd, &status) == 0 &&
        status.st_nlink > 0) {
      locked = fd;
      return 0;
    }
    ::close(fd);  // the cleaner's now
    return EEXIST;
  });
  errno = error;
  return locked;
}

// Gives the file at the free name `from` the name `to` in `directory` only
// while `to` is free: EEXIST when a file took it. Where the file system
// cannot keep the name from being replaced (EINVAL), or a kernel or a
// sandbox's filter does not know the call (ENOSYS), `from` gets the name as
// a second link, which the kernel never makes over a file, and then loses
// its own; EPERM (or the like) where the file system has no hard links.
int RenameToFreeName(int directory, const std::string& from, const std::string& to) {
  if (::renameat2(directory, from.c_str(), directory, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (::linkat(directory, from.c_str(), directory, to.c_str(), 0) != 0) return errno;
  ::unlinkat(directory, from.c_str(), 0);
  return 0;
}

// What the kernel answers to a change of owner or group that the caller may
// not make: EPERM, or EINVAL for an id that this user namespace cannot map.
bool IsRefusedChange(int error) { return error == EPERM || error == EINVAL; }

// Gives the temporary `fd` the old file's `owner` and `group` where the
// caller may (a caller who is not root keeps the file and may give it only
// a group of its own) and tells which it has now. An id that the user
// namespace cannot name is not given: it may stand for anyone, and giving
// it would give the file to the user that the namespace maps to it (the
// real nobody, say) rather than keep the old owner. 0 or the errno of a
// failure other than a refusal.
int KeepOwnerAndGroup(int fd, uid_t owner, gid_t group, bool& ownerKept, bool& groupKept) {
  const bool ownerKnown = !IsUnknownUser(owner), groupKnown = !IsUnknownGroup(group);
  const uid_t newOwner = ownerKnown ? owner : static_cast<uid_t>(-1);
  const gid_t newGroup = groupKnown ? group : static_cast<gid_t>(-1);
  if (::fchown(fd, newOwner, newGroup) != 0) {
    if (!IsRefusedChange(errno)) return errno;
    if (::fchown(fd, static_cast<uid_t>(-1), newGroup) != 0 && !IsRefusedChange(errno)) return errno;
  }
  struct stat now {};
  if (::fstat(fd, &now) != 0) return errno;
  ownerKept = ownerKnown && now.st_uid == owner;
  groupKept = groupKnown && now.st_gid == group;
  return 0;
}

// Flushes, syncs to its device and closes a written stream, so that a crash
// or power loss right after the rename cannot leave an empty file where the
// user's file was. Answers 0 or the errno of the first step that failed,
// with the step in `failed`.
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

// Gives the temporary `fd`, private to its owner, the access `list`, a
// whole list where `asList` (its entries under an empty mask first, see
// TakeOnOldFile), else the mode alone: the list that a default ACL gave it
// goes. 0 or the errno.
int GiveAccess(int fd, const TAccessList& list, bool asList) {
  if (!asList) return RemoveAccessList(fd);
  if (const int error = WriteAccessList(fd, list.PrivateToOwner())) return error;
  return WriteAccessList(fd, list);
}

// Whether the kernel takes `list` for the private temporary `fd`, which is
// left as it was (no list, mode 0600). 0 or its errno.
int TryAccessList(int fd, const TAccessList& list) {
  if (const int error = WriteAccessList(fd, list.PrivateToOwner())) return error;
  if (const int error = RemoveAccessList(fd)) return error;
  return ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 ? 0 : errno;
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
  backupPath_.clear();
  failed = TReplaceStep::kResolve;
  TWalkedPath walked;
  // The kernel reads a name up to its first NUL: such a text names another
  // file than it says, and gives a temporary outside the naming rule.
  error = target.find('\0') == std::string::npos ? WalkPath(target, walked) : EINVAL;
  // A directory on the way that cannot be reached keeps the temporary from
  // being made.
  if (error != 0 && error != EINVAL && !walked.refused) failed = TReplaceStep::kCreate;
  if (error != 0) return nullptr;
  directory_ = walked.directory;
  newFileMode_ = newFileMode;
  directoryReadable_ = walked.directoryReadable;
  finalName_ = std::move(walked.finalName);
  backupPath_ = walked.directoryPath + finalName_ + kBackupSuffix;
  // The old file is judged, and what it grants read, before anything is
  // created or written: a replacement that could not carry it over is
  // refused now rather than after a long write. Commit looks again.
  TOldFile old;
  error = LookAtOldFile(directory_, finalName_, old, failed);
  if (error != 0) {
    Discard(nullptr);
    return nullptr;
  }
  failed = TReplaceStep::kCreate;
  RemoveAbandonedTemporaries(directory_, finalName_);
  // Private while it is written, so that it grants nothing that the old file
  // may deny by the time it is replaced; a default ACL of the directory
  // grants nothing at this mode either (its mask is empty).
  private_ = old.exists;
  lock_ = CreateLockedTemporary(directory_, finalName_, old.exists ? 0600 : newFileMode, temporaryName_, unfinished_);
  error = lock_ >= 0 ? 0 : errno ? errno : EIO;
  // The old file's list is tried on the temporary while it is private: a
  // list that the kernel would refuse at the end (one naming a user that
  // this user namespace cannot name) refuses the replacement before
  // anything is written.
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

// Each call leaves the temporary granting no one but its owner anything
// that the old file denies. The owner and the group change while it is
// private (mode 0600, a default ACL's entries under an empty mask), where
// they give no one else anything; a change of owner clears setuid and
// setgid, which come only at the end. A list sets the mode's permission
// bits with it, but one call is not one step for every file system: tmpfs
// shows the new mode before the new list, so a list set on a file that has
// none would for a moment leave the mode's group bits (the list's mask) to
// the whole owning group. So the temporary takes the list's entries under
// an empty mask first, and then the list: each half of either change
// grants nothing beyond the list. Where the old file has none, removing the
// one a default ACL gave leaves the temporary private (its group bits were
// that empty mask), and a single fchmod gives the whole mode. With a list,
// that fchmod has the permission bits that the list set already (any other
// group bits would rewrite its mask), so it adds only the special bits.
// A temporary that took on a file before is made private again first.
int TReplacingFile::TakeOnOldFile(const TOldFile& old, TGiven& given, TReplaceStep& failed) {
  failed = TReplaceStep::kOwnerAndMode;
  if (!private_ && ::fchmod(lock_, S_IRUSR | S_IWUSR) != 0) return errno;
  private_ = true;
  bool ownerKept = false, groupKept = false;
  if (const int error = KeepOwnerAndGroup(lock_, old.status.st_uid, old.status.st_gid, ownerKept, groupKept))
    return error;
  given.access = old.access;
  given.access.NarrowForNewOwnerAndGroup(!ownerKept, !groupKept);
  given.hasAccessList = old.hasAccessList;
  failed = TReplaceStep::kAccessList;
  if (const int error = GiveAccess(lock_, given.access, given.hasAccessList)) return error;
  // Setuid goes with the owner and setgid with the group, as the kernel
  // drops them when another user writes such a file.
  failed = TReplaceStep::kOwnerAndMode;
  given.special = old.status.st_mode & (S_ISUID | S_ISGID | S_ISVTX);
  if (!ownerKept) given.special &= ~S_ISUID;
  if (!groupKept) given.special &= ~S_ISGID;
  if (::fchmod(lock_, given.special | given.access.ModeBits()) != 0) return errno;
  private_ = false;
  if (::fstat(lock_, &given.status) != 0) return errno;
  // On the device before the last look, as the bytes are: a failure here is
  // the write's.
  failed = TReplaceStep::kWrite;
  return ::fsync(lock_) == 0 ? 0 : errno;
}

namespace {

// A rename between two names of one file does nothing and answers 0: where
// another process made the target's name a second name of the renamed
// file, the file's own name still holds it after the rename, and goes as
// the rename would have taken it.
void DropNameTheRenameLeft(int directory, const std::string& name, const struct stat& file) {
  struct stat held {};
  if (::fstatat(directory, name.c_str(), &held, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(held, file))
    ::unlinkat(directory, name.c_str(), 0);
}

}  // namespace

// The old file is looked at after the long steps, and once more right
// before the rename, after the last sync: a narrowing made while the new
// file was written, or while it was synced, holds; one that changed the
// file between the two looks has it taken on anew. After the last write
// too, since a write by anyone but root drops setuid and setgid again.
// Where the look found the name free, the rename must not replace a file
// that took it since (another user's, planted in a shared directory, which
// root's rename would replace): what holds it then is looked at and judged
// in turn. A change in the moment between the last look and the rename is
// taken on after it, as far as it narrows what the new file grants.
int TReplacingFile::PutInPlace(TReplaceStep& failed) {
  int error = EAGAIN;
  for (int look = 0; look < kLooksAtAChangingName; ++look) {
    // A backup tells of the file that the rename replaces, none where the
    // name fell free.
    backupError_ = 0;
    TOldFile old;
    if ((error = LookAtOldFile(directory_, finalName_, old, failed)) != 0) return error;
    if (!old.exists) {
      if ((error = TakeFreeName(failed)) != EEXIST) return error;
      continue;
    }
    if (IsTheNewFile(old.status)) return DropTemporaryName(failed);
    TGiven given;
    if ((error = TakeOnOldFile(old, given, failed)) != 0) return error;
    failed = TReplaceStep::kResolve;
    struct stat last {};
    if (::fstatat(directory_, finalName_.c_str(), &last, AT_SYMLINK_NOFOLLOW) != 0 && errno != ENOENT) return errno;
    error = EAGAIN;
    if (!SameFile(last, old.status) || !Unchanged(old.status, last)) continue;
    // The backup is a second name of the file judged, made while the file
    // still holds its own; it takes the backup's name only once the
    // replacement took place.
    // The caller's claim of a free name is no file to keep.
    const bool claim = claimed_ && SameFile(old.status, claim_);
    if (keepBackup_ && !claim) {
      backupError_ = LinkBackupTemporary(old);
      // The link took a moment in which the file judged may have left the
      // name (removed, or moved aside by a shared directory's owner) and
      // another file taken it: what holds the name then is looked at and
      // judged anew, never renamed over as found.
      failed = TReplaceStep::kResolve;
      const int looked = ::fstatat(directory_, finalName_.c_str(), &last, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
      if (looked != 0 || !SameFile(last, old.status)) {
        DropBackupTemporary();
        if (looked != 0 && looked != ENOENT) return looked;
        continue;
      }
    }
    failed = TReplaceStep::kRename;
    unfinished_.Freeing();
    if (::renameat(directory_, temporaryName_.c_str(), directory_, finalName_.c_str()) != 0) {
      error = errno;
      unfinished_.Created();
      DropBackupTemporary();
      return error;
    }
    DropNameTheRenameLeft(directory_, temporaryName_, given.status);
    unfinished_.Forget();
    claimed_ = false;
    if (!backupTemporaryName_.empty()) backupError_ = PlaceBackup(old);
    NarrowToChangedOldFile(old, given);
    return 0;
  }
  return error;
}

// Whether a link's errno tells of a file system without hard links (FAT
// answers EPERM, some FUSE file systems EOPNOTSUPP).
bool HasNoHardLinks(int error) { return error == EPERM || error == EOPNOTSUPP; }

// The name was free at the last look: the temporary takes it only while
// it still is, and EEXIST tells that a file took it meanwhile. Where the
// file system has neither the rename that keeps a free name nor hard
// links, the name is claimed by a file of the caller's own, made as
// open(2) with O_CREAT makes one, and EEXIST sends the caller to look at
// the name again: it then replaces its claim as any file it judged.
int TReplacingFile::TakeFreeName(TReplaceStep& failed) {
  failed = TReplaceStep::kRename;
  unfinished_.Freeing();
  const int error = RenameToFreeName(directory_, temporaryName_, finalName_);
  if (error == 0) {
    unfinished_.Forget();
    return 0;
  }
  // No rename took place: the temporary still holds its name and its lock.
  unfinished_.Created();
  return HasNoHardLinks(error) ? ClaimFreeName() : error;
}

bool TReplacingFile::IsTheNewFile(const struct stat& held) const {
  struct stat written {};
  return ::fstat(lock_, &written) == 0 && SameFile(held, written);
}

// Another process gave the temporary the target's name as a second name
// (the caller's own may, a stranger where the new file grants it reading
// and writing): the name holds the file written, and the temporary's own
// name goes, as a rename would take it.
int TReplacingFile::DropTemporaryName(TReplaceStep& failed) {
  failed = TReplaceStep::kRename;
  unfinished_.Freeing();
  if (::unlinkat(directory_, temporaryName_.c_str(), 0) != 0) {
    const int error = errno;
    unfinished_.Created();
    return error;
  }
  unfinished_.Forget();
  claimed_ = false;
  return 0;
}

// The claim is not noted for an end to remove: it holds the target's own
// name, which another save may take with a file of its own at any moment,
// and an end would then remove that file. An end, as a crash, leaves the
// empty claim at the name, which the next save replaces as the caller's
// own file.
int TReplacingFile::ClaimFreeName() {
  const TDescriptor claim(
      ::openat(directory_, finalName_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, newFileMode_));
  if (claim.Get() < 0 || ::fstat(claim.Get(), &claim_) != 0) return errno;
  claimed_ = true;
  return EEXIST;
}

// Removes the caller's claim of a free name where it still holds the name.
// No call removes a name only while it holds a given file: a file that
// another process renames over the claim in the instant between the look
// and the removal is removed in its place (in a sticky directory only the
// caller's own processes and the directory owner's may rename over it).
void TReplacingFile::DropClaim() {
  struct stat held {};
  if (claimed_ && ::fstatat(directory_, finalName_.c_str(), &held, AT_SYMLINK_NOFOLLOW) == 0 &&
      SameFile(held, claim_))
    ::unlinkat(directory_, finalName_.c_str(), 0);
  claimed_ = false;
}

// The old file is linked by its descriptor; a kernel before 6.10 links a
// descriptor only for a caller who may read any file, and there the name
// in the directory is linked instead, without following it, and kept only
// where it is the file judged. The link holds the lock of the old file's
// open for reading (a file the caller may not read gets no backup), so
// that no cleaner of abandoned temporaries removes it while it waits for
// the rename. Where the name no longer holds the file judged, no link is
// made.
int TReplacingFile::LinkBackupTemporary(const TOldFile& old) {
  if (finalName_.size() + sizeof kBackupSuffix - 1 > NAME_MAX) return ENAMETOOLONG;
  if (old.readable.Get() < 0) return EACCES;
  backupLock_.Reset(::fcntl(old.readable.Get(), F_DUPFD_CLOEXEC, 0));
  if (backupLock_.Get() < 0) return errno;
  if (::flock(backupLock_.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    backupLock_.Reset(-1);
    return EWOULDBLOCK;
  }
  const int error = MakeAtANameOfTheRule(
      directory_, finalName_, backupUnfinished_, backupTemporaryName_, [&](const std::string& candidate) {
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
  if (error != 0) backupLock_.Reset(-1);
  return error;
}

// The replacement took place: the old file's second name takes the
// backup's name where a target there would be replaced (free; a regular
// file, in a shared directory the caller's or the directory owner's);
// anything else stays, and the backup is not made. 0 or why not.
int TReplacingFile::PlaceBackup(const TOldFile& old) {
  const std::string backup = finalName_ + kBackupSuffix;
  int error = EAGAIN;
  for (int look = 0; look < kLooksAtAChangingName && error == EAGAIN; ++look) {
    struct stat held {}, parent {};
    if (::fstat(directory_, &parent) != 0) {
      error = errno;
    } else if (::fstatat(directory_, backup.c_str(), &held, AT_SYMLINK_NOFOLLOW) != 0) {
      error = errno != ENOENT ? errno : FreeBackupTemporary([&] {
        return RenameToFreeName(directory_, backupTemporaryName_, backup);
      });
      if (error == EEXIST) error = EAGAIN;  // a file took the name: look at it
    } else if (SameFile(held, old.status)) {
      error = 0;  // the backup is there already; a rename between two names of one file does nothing
    } else if (!S_ISREG(held.st_mode)) {
      error = EEXIST;
    } else if ((error = MayUseInSharedDirectory(held, parent)) == 0 &&
               (error = MayRenameOverInStickyDirectory(held, parent)) == 0) {
      error = FreeBackupTemporary([&] {
        if (::renameat(directory_, backupTemporaryName_.c_str(), directory_, backup.c_str()) != 0) return errno;
        DropNameTheRenameLeft(directory_, backupTemporaryName_, old.status);
        return 0;
      });
    }
  }
  DropBackupTemporary();
  return error;
}

template <typename TFree>
int TReplacingFile::FreeBackupTemporary(TFree free) {
  backupUnfinished_.Freeing();
  const int error = free();
  if (error != 0) {
    backupUnfinished_.Created();
    return error;
  }
  backupUnfinished_.Forget();
  backupTemporaryName_.clear();
  return 0;
}

// Removes the backup's second name where it did not take the backup's
// name, and lets the old file's lock go.
void TReplacingFile::DropBackupTemporary() {
  if (!backupTemporaryName_.empty())
    FreeBackupTemporary([&] { return ::unlinkat(directory_, backupTemporaryName_.c_str(), 0) == 0 ? 0 : errno; });
  backupUnfinished_.Forget();
  backupTemporaryName_.clear();
  backupLock_.Reset(-1);
}

// The new file is in place. Where the old file changed since the last look
// (a chmod in the moment before the rename), it takes that change on as
// far as it narrows what the new file grants: a widening waits for the
// file's owner, who may have meant it for the old file alone. Where the
// change cannot be read or given, the new file is made private to its
// owner rather than grant what the old file may deny.
void TReplacingFile::NarrowToChangedOldFile(TOldFile& old, const TGiven& given) {
  // Its ctime moved with the rename, which took a name from it.
  const struct stat looked = old.status;
  const std::string lookedAccess = old.access.Bytes();
  TAccessList narrowed = given.access;
  mode_t special = given.special;
  int error = ReadStatusAndAccessAgain(old);
  if (error == 0 && old.status.st_mode == looked.st_mode && old.status.st_uid == looked.st_uid &&
      old.status.st_gid == looked.st_gid && old.access.Bytes() == lookedAccess)
    return;
  if (error == 0) {
    TAccessList changed = old.access;
    changed.NarrowForNewOwnerAndGroup(old.status.st_uid != given.status.st_uid,
                                      old.status.st_gid != given.status.st_gid);
    narrowed.NarrowTo(changed);
    special &= old.status.st_mode;
    if (narrowed.Bytes() == given.access.Bytes() && special == given.special) return;
    if (narrowed.Extended() || given.hasAccessList) error = GiveAccess(lock_, narrowed, true);
  }
  if (error == 0 && ::fchmod(lock_, special | narrowed.ModeBits()) != 0) error = errno;
  if (error != 0) ::fchmod(lock_, given.access.ModeBits() & S_IRWXU);
  ::fsync(lock_);
}

int TReplacingFile::Commit(std::FILE* stream, TReplaceStep& failed) {
  int error = FinishStream(stream, failed);
  if (error == 0 && temporaryName_.empty()) error = EBADF;
  if (error == 0) error = PutInPlace(failed);
  if (error != 0) {
    Discard(nullptr);
    return error;
  }
  temporaryName_.clear();  // it is the target now
  // A directory that the caller may not read cannot be opened to be
  // synced; open(2) syncs none either.
  if (directoryReadable_ && ::fsync(directory_) != 0) {
    failed = TReplaceStep::kSyncDirectory;
    error = errno;
  }
  Release();
  return error;
}

void TReplacingFile::Discard(std::FILE* stream) {
  if (stream != nullptr) std::fclose(stream);
  if (!temporaryName_.empty()) {
    unfinished_.Freeing();
    ::unlinkat(directory_, temporaryName_.c_str(), 0);
  }
  unfinished_.Forget();
  temporaryName_.clear();
  DropBackupTemporary();
  DropClaim();
  Release();
}

void TReplacingFile::Release() {
  unfinished_.Forget();
  // The lock goes with the last descriptor of the temporary's open file.
  if (lock_ >= 0) ::close(lock_);
  if (directory_ >= 0) ::close(directory_);
  lock_ = directory_ = -1;
  finalName_.clear();
  temporaryPath_.clear();
}

}  // namespace platform
