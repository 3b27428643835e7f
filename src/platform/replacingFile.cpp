// Following a target's name to the file it leads to, the locked temporary
// beside that file with the old file's owner, group, permission and access
// ACL, and the rename and syncs that put it in place.
#include "platform/replacingFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <vector>

namespace platform {

namespace {

// As many links as the kernel follows in one name before it answers ELOOP.
constexpr int kMaxLinks = 40;
// A bound on the names tried; only writers still running keep a temporary,
// since every other one is removed before a new one is created.
constexpr unsigned kMaxTemporaries = 10000;
constexpr char kTemporarySuffix[] = ".tmp";
constexpr size_t kSuffixLength = sizeof kTemporarySuffix - 1;

constexpr size_t DecimalDigits(unsigned number) { return number < 10 ? 1 : 1 + DecimalDigits(number / 10); }
constexpr size_t kNumberDigits = DecimalDigits(kMaxTemporaries - 1);
// Hex digits of the hash that tells long names with the same cut apart.
constexpr size_t kHashDigits = 16;
// The longest name whose temporaries ".NAME.N.tmp" fit in a directory entry
// for every number; and the cut of a longer name in ".CUT~HASH~N.tmp".
constexpr size_t kLongestWholeName = NAME_MAX - (2 + kNumberDigits + kSuffixLength);
constexpr size_t kLongNameCut = NAME_MAX - (3 + kHashDigits + kNumberDigits + kSuffixLength);

// FNV-1a, 64 bits: the whole long name in a few characters.
uint64_t NameHash(const std::string& name) {
  uint64_t hash = 14695981039346656037ull;
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return hash;
}

// The cut of a long name: its first kLongNameCut bytes, less the start of
// a character that the cut would split (at most three bytes of it), since
// some file systems take only names of valid UTF-8.
size_t LongNameCut(const std::string& name) {
  size_t cut = kLongNameCut;
  for (int back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80; ++back) --cut;
  return cut;
}

// What the temporaries of `name` start with, up to their number: first the
// form that is created now, then the forms that earlier runs created, which
// the cleanup knows too. The "~" before a long name's number keeps its
// temporaries from reading as those of another name, whose number always
// follows a ".".
std::vector<std::string> TemporaryStems(const std::string& name) {
  if (name.size() <= kLongestWholeName) return {"." + name + "."};
  char hash[kHashDigits + 1];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(NameHash(name)));
  const size_t cut = LongNameCut(name);
  std::vector<std::string> stems = {"." + name.substr(0, cut) + "~" + hash + "~"};
  // A cut at the byte count, whatever character it split.
  if (cut != kLongNameCut) stems.push_back("." + name.substr(0, kLongNameCut) + "~" + hash + "~");
  // The whole name for as long as a temporary with a one-digit number fit.
  if (name.size() + 3 + kSuffixLength <= NAME_MAX) stems.push_back("." + name + ".");
  return stems;
}

std::string TemporaryFileName(const std::string& name, unsigned number) {
  return TemporaryStems(name).front() + std::to_string(number) + kTemporarySuffix;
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

// The text up to and including the last '/' ("" when there is none): the
// directory as the name reaches it, against which a relative link's text is
// read, as the kernel reads it.
std::string DirectoryPrefix(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

int ReadLink(const std::string& path, std::string& text) {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) return errno;
    if (static_cast<size_t>(n) < buffer.size()) {
      text.assign(buffer.data(), static_cast<size_t>(n));
      return 0;
    }
    if (buffer.size() >= 65536) return ENAMETOOLONG;
    buffer.resize(buffer.size() * 2);
  }
}

// Whether this process may follow the link, or replace the regular file,
// `file` in `directory` (as a name reaches it), by the rules of the kernel's
// protected links and protected regular files (fs.protected_symlinks=1,
// fs.protected_regular=1): in a sticky world-writable directory, only what
// belongs to the caller or to the directory's owner. Another user's link
// there would send the caller's write to any file the caller may write;
// another user's file would take the caller's bytes and, with its owner
// kept, give them to that user. The kernel judges by the file-system uid,
// which is the effective one here. 0 or the errno.
int MayUseInSharedDirectory(const struct stat& file, const std::string& directory) {
  if (file.st_uid == ::geteuid()) return 0;
  struct stat parent {};
  if (::stat(directory.empty() ? "." : directory.c_str(), &parent) != 0) return errno;
  constexpr mode_t kShared = S_ISVTX | S_IWOTH;
  if ((parent.st_mode & kShared) != kShared || parent.st_uid == file.st_uid) return 0;
  return EACCES;
}

// Follows the last component of `path` through symbolic links as open(2)
// with O_CREAT does under protected links and protected regular files; the
// directories on the way are left to the kernel. On success `path` names
// the file itself (or the name a new file takes there), `exists` says
// whether it is there and `status` is its lstat then.
int FollowLinks(std::string& path, struct stat& status, bool& exists) {
  for (int links = 0; links <= kMaxLinks; ++links) {
    // A link's text may end in "/" as well: open(O_CREAT) refuses that too.
    if (!HasFinalName(path)) return EISDIR;
    if (::lstat(path.c_str(), &status) != 0) {
      if (errno != ENOENT) return errno;
      exists = false;  // a missing directory on the way shows when it is opened
      return 0;
    }
    if (!S_ISLNK(status.st_mode)) {
      exists = true;
      return S_ISREG(status.st_mode) ? MayUseInSharedDirectory(status, DirectoryPrefix(path)) : 0;
    }
    if (const int error = MayUseInSharedDirectory(status, DirectoryPrefix(path))) return error;
    std::string text;
    if (const int error = ReadLink(path, text)) return error;
    path = !text.empty() && text[0] == '/' ? text : DirectoryPrefix(path) + text;
  }
  return ELOOP;
}

// A temporary of the rule whose lock can be had is written by no one: its
// writer ended before the rename. It is removed only while the name still
// holds the file that was locked.
void RemoveIfAbandoned(int directory, const std::string& candidate) {
  // Never blocks: not on the lock (another thread of this process may be
  // writing this very file), and not on a FIFO planted under the name.
  const int fd = ::openat(directory, candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat opened {}, named {};
  if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      ::fstatat(directory, candidate.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
      named.st_ino == opened.st_ino)
    ::unlinkat(directory, candidate.c_str(), 0);
  ::close(fd);
}

void RemoveAbandonedTemporaries(int directory, const std::string& name) {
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
  for (const std::string& candidate : candidates) RemoveIfAbandoned(directory, candidate);
}

// Creates the first free temporary name of the rule and locks it; answers
// the descriptor, or -1 with errno. A name that a cleaner opened in between
// (it holds the lock, or removed the file already) is passed over. Where the
// file system has no locks the file is written unlocked: no cleaner can
// lock it there either. The temporary is reserved in `unfinished` from
// before its creation and noted only once it is locked: a cleaner that came
// first may have freed the name for another writer already, whose file an
// end must not remove.
int CreateLockedTemporary(int directory, const std::string& name, mode_t mode, std::string& created,
                          TUnfinishedFile& unfinished) {
  for (unsigned number = 0; number < kMaxTemporaries; ++number) {
    const std::string candidate = TemporaryFileName(name, number);
    unfinished.Reserve(directory, candidate);
    const int fd = ::openat(directory, candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
      const int error = errno;
      unfinished.Forget();
      if (error == EEXIST) continue;
      errno = error;
      return -1;
    }
    struct stat status {};
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if ((locked || errno != EWOULDBLOCK) && ::fstat(fd, &status) == 0 && status.st_nlink > 0) {
      unfinished.Created();
      created = candidate;
      return fd;
    }
    unfinished.Forget();
    ::close(fd);  // the cleaner's now
  }
  errno = EEXIST;
  return -1;
}

// What the kernel answers to a change of owner or group that the caller may
// not make: EPERM, or EINVAL for an id that this user namespace cannot map.
bool IsRefusedChange(int error) { return error == EPERM || error == EINVAL; }

// Gives the temporary `fd` the old file's `owner` and `group` where the
// caller may (a caller who is not root keeps the file and may give it only
// a group of its own) and tells which it has now. 0 or the errno of a
// failure other than a refusal.
int KeepOwnerAndGroup(int fd, uid_t owner, gid_t group, bool& ownerKept, bool& groupKept) {
  if (::fchown(fd, owner, group) != 0) {
    if (!IsRefusedChange(errno)) return errno;
    if (::fchown(fd, static_cast<uid_t>(-1), group) != 0 && !IsRefusedChange(errno)) return errno;
  }
  struct stat now {};
  if (::fstat(fd, &now) != 0) return errno;
  ownerKept = now.st_uid == owner;
  groupKept = now.st_gid == group;
  return 0;
}

// Flushes, syncs to its device and closes a written stream, so that a crash
// or power loss right after the rename cannot leave an empty file where the
// user's file was; `beforeSync` finishes the file once every byte is out
// (0, or the errno with its step in the argument it is given). Answers 0 or
// the errno of the first step that failed, with the step in `failed`.
template <typename TBeforeSync>
int FinishStream(std::FILE* stream, const TBeforeSync& beforeSync, TReplaceStep& failed) {
  failed = TReplaceStep::kWrite;
  if (stream == nullptr) return EBADF;
  int error = 0;
  errno = 0;
  if (std::ferror(stream)) {
    error = EIO;
  } else if (std::fflush(stream) != 0) {
    error = errno ? errno : EIO;
  } else if ((error = beforeSync(failed)) == 0 && ::fsync(::fileno(stream)) != 0) {
    failed = TReplaceStep::kWrite;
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
  std::string path = target;
  struct stat status {};
  bool exists = false;
  failed = TReplaceStep::kResolve;
  error = FollowLinks(path, status, exists);
  if (error == 0 && exists && !S_ISREG(status.st_mode)) error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
  if (error != 0) return nullptr;
  // What the old file grants is read before anything is written: a
  // replacement that cannot carry it over is refused.
  if (exists) {
    failed = TReplaceStep::kAccessList;
    error = ReadAccessList(path, oldAccess_, hadAccessList_);
    if (error != 0) return nullptr;
    if (!hadAccessList_) oldAccess_ = TAccessList::FromMode(status.st_mode);
  }
  replacesFile_ = exists;
  oldOwner_ = status.st_uid;
  oldGroup_ = status.st_gid;
  oldMode_ = status.st_mode & 07777;

  failed = TReplaceStep::kCreate;
  const std::string directoryText = DirectoryPrefix(path);
  directory_ = ::open(directoryText.empty() ? "." : directoryText.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory_ < 0) {
    error = errno;
    return nullptr;
  }
  finalName_ = FinalName(path);
  RemoveAbandonedTemporaries(directory_, finalName_);
  // Private until it has the old file's permission, so that it is never
  // readable by more than the old file was; a default ACL of the directory
  // grants nothing at this mode either.
  lock_ = CreateLockedTemporary(directory_, finalName_, exists ? 0600 : newFileMode, temporaryName_, unfinished_);
  std::FILE* stream = nullptr;
  if (lock_ >= 0) {
    // Programs started while the stream is open inherit neither the
    // temporary nor its lock.
    const int fd = ::fcntl(lock_, F_DUPFD_CLOEXEC, 0);
    if (fd >= 0 && (stream = ::fdopen(fd, "w+b")) == nullptr) ::close(fd);
  }
  if (stream == nullptr) {
    error = errno ? errno : EIO;
    Discard(nullptr);
    return nullptr;
  }
  temporaryPath_ = directoryText + temporaryName_;
  return stream;
}

int TReplacingFile::TakeOnOldFile(TReplaceStep& failed) {
  if (!replacesFile_) return 0;
  failed = TReplaceStep::kOwnerAndMode;
  bool ownerKept = false, groupKept = false;
  if (const int error = KeepOwnerAndGroup(lock_, oldOwner_, oldGroup_, ownerKept, groupKept)) return error;
  TAccessList access = oldAccess_;
  access.NarrowForNewOwnerAndGroup(!ownerKept, !groupKept);
  // Setuid goes with the owner and setgid with the group, as the kernel
  // drops them when another user writes such a file. The owner went first:
  // a change of owner clears those bits.
  mode_t mode = (oldMode_ & (S_ISUID | S_ISGID | S_ISVTX)) | access.ModeBits();
  if (!ownerKept) mode &= ~S_ISUID;
  if (!groupKept) mode &= ~S_ISGID;
  if (::fchmod(lock_, mode) != 0) return errno;
  // The list last: setting it sets the group's bits of the mode to its
  // mask. Where the old file had none, the one that a default ACL of the
  // directory gave the temporary at its creation goes.
  failed = TReplaceStep::kAccessList;
  return hadAccessList_ ? WriteAccessList(lock_, access) : RemoveAccessList(lock_);
}

int TReplacingFile::Commit(std::FILE* stream, TReplaceStep& failed) {
  // The old file's owner and permission come after the last write: a write
  // by anyone but root drops setuid and setgid again.
  int error = FinishStream(stream, [this](TReplaceStep& step) { return TakeOnOldFile(step); }, failed);
  if (error == 0 && temporaryName_.empty()) error = EBADF;
  if (error == 0) {
    // Off the list before the rename frees the temporary's name for another
    // writer. An end in between leaves the temporary to the next
    // replacement's cleanup.
    unfinished_.Forget();
    if (::renameat(directory_, temporaryName_.c_str(), directory_, finalName_.c_str()) != 0) {
      failed = TReplaceStep::kRename;
      error = errno;
    }
  }
  if (error != 0) {
    Discard(nullptr);
    return error;
  }
  temporaryName_.clear();  // it is the target now
  if (::fsync(directory_) != 0) {
    failed = TReplaceStep::kSyncDirectory;
    error = errno;
  }
  Release();
  return error;
}

void TReplacingFile::Discard(std::FILE* stream) {
  if (stream != nullptr) std::fclose(stream);
  unfinished_.Forget();  // before the name is free for another writer
  if (!temporaryName_.empty()) ::unlinkat(directory_, temporaryName_.c_str(), 0);
  temporaryName_.clear();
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
