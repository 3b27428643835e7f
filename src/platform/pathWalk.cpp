// The components still to walk are a queue, a link's text going in at its
// front; the walk holds an O_PATH descriptor of the directory reached, so
// nothing that is renamed on the way can send a later step elsewhere.
#include "platform/pathWalk.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>

#include "platform/descriptor.h"
#include "platform/userNamespaceIds.h"

namespace platform {

namespace {

// As many links as the kernel follows in one name before it answers ELOOP.
constexpr int kMaxLinks = 40;

// The components still to walk; `endsInSlash` tells that the last of them
// was followed by a "/" (the name or the link's text that gave it ended so).
struct TComponents {
  std::deque<std::string> names;
  bool endsInSlash = false;

  // Puts the components of `text` before the others; empty ones go, "."
  // and ".." stay for the walk to take.
  void Prepend(const std::string& text) {
    std::deque<std::string> front;
    for (size_t start = 0; start < text.size();) {
      const size_t slash = std::min(text.find('/', start), text.size());
      if (slash > start) front.push_back(text.substr(start, slash - start));
      start = slash + 1;
    }
    if (names.empty()) endsInSlash = !text.empty() && text.back() == '/';
    names.insert(names.begin(), front.begin(), front.end());
  }
};

// The path of the parent of the directory that `path` names (as
// TWalkedPath::directoryPath has it).
std::string ParentPath(const std::string& path) {
  if (path == "/") return path;  // the kernel's ".." stays there
  if (path.empty() || path == "../" || path.ends_with("/../")) return path + "../";
  const size_t slash = path.rfind('/', path.size() - 2);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

int ReadLink(int link, std::string& text) {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t n = ::readlinkat(link, "", buffer.data(), buffer.size());
    if (n < 0) return errno;
    if (static_cast<size_t>(n) < buffer.size()) {
      text.assign(buffer.data(), static_cast<size_t>(n));
      return 0;
    }
    if (buffer.size() >= 65536) return ENAMETOOLONG;
    buffer.resize(buffer.size() * 2);
  }
}

// Opens `name` in `directory` without following it: a directory on the
// way as the kernel reaches it (O_DIRECTORY lets an automount point mount,
// as the kernel's walk does there), else whatever holds the name, a link
// included. -1 with errno.
int OpenComponent(int directory, const std::string& name, bool onTheWay) {
  constexpr int kFlags = O_PATH | O_NOFOLLOW | O_CLOEXEC;
  if (onTheWay) {
    const int fd = ::openat(directory, name.c_str(), kFlags | O_DIRECTORY);
    if (fd >= 0 || errno != ENOTDIR) return fd;
  }
  return ::openat(directory, name.c_str(), kFlags);
}

}  // namespace

bool IsOnProcFileSystem(int fd) {
  struct statfs fileSystem {};
  return ::fstatfs(fd, &fileSystem) == 0 && fileSystem.f_type == PROC_SUPER_MAGIC;
}

int MayUseInSharedDirectory(const struct stat& file, const struct stat& parent) {
  if ((parent.st_mode & S_ISVTX) == 0 || (parent.st_mode & (S_IWOTH | S_IWGRP)) == 0) return 0;
  if (file.st_uid != ::geteuid() && file.st_uid != parent.st_uid) return EACCES;
  // An owner that shows as the caller or as the directory's owner only
  // because the namespace cannot name it is anyone's.
  return IsUnknownUser(file.st_uid) ? EACCES : 0;
}

int MayRenameOverInStickyDirectory(const struct stat& file, const struct stat& parent) {
  if ((parent.st_mode & S_ISVTX) == 0) return 0;
  const uid_t caller = ::geteuid();
  if (file.st_uid == caller || parent.st_uid == caller) return 0;
  // CAP_FOWNER counts only over a file whose owner and group the user
  // namespace maps.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct sets[_LINUX_CAPABILITY_U32S_3] = {};
  const bool mayOwnAnyFile = ::syscall(SYS_capget, &header, sets) == 0 &&
                             (sets[CAP_TO_INDEX(CAP_FOWNER)].effective & CAP_TO_MASK(CAP_FOWNER)) != 0;
  return mayOwnAnyFile && !IsUnknownUser(file.st_uid) && !IsUnknownGroup(file.st_gid) ? 0 : EPERM;
}

int WalkPath(const std::string& target, TWalkedPath& walked) {
  walked = TWalkedPath();
  TDescriptor at;
  std::string path;
  // The path went through a link that the kernel followed (procfs's): its
  // ".." cannot be told from the text.
  bool throughKernelLink = false;
  // Where a name or a link's text starts: "/" for an absolute one.
  const auto startAt = [&](const std::string& text) {
    if (text.empty() || text[0] != '/') return 0;
    at.Reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    path = "/";
    throughKernelLink = false;
    return at.Get() < 0 ? errno : 0;
  };
  if (const int error = startAt(target)) return error;
  // Only a relative name starts from the working directory: an absolute
  // one is reached where the working directory cannot be searched (a
  // player started by another user from a private folder), as the kernel
  // reaches it.
  if (at.Get() < 0) {
    at.Reset(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (at.Get() < 0) return errno;
  }
  TComponents rest;
  rest.Prepend(target);
  int links = 0;
  std::string finalName;
  // A refusal by the rules, as against a lookup that failed.
  const auto refuse = [&walked](int error) {
    walked.refused = true;
    return error;
  };
  for (;;) {
    // "/" alone, or a last link's text that names only "/".
    if (rest.names.empty()) return refuse(EISDIR);
    std::string name = std::move(rest.names.front());
    rest.names.pop_front();
    const bool last = rest.names.empty();
    // open(O_CREAT) refuses a last component that can only be a directory.
    if (last && (rest.endsInSlash || name == "." || name == "..")) return refuse(EISDIR);
    if (name == ".") continue;
    if (name == "..") {
      at.Reset(::openat(at.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
      if (at.Get() < 0) return errno;
      path = throughKernelLink ? path + "../" : ParentPath(path);
      continue;
    }
    TDescriptor next(OpenComponent(at.Get(), name, !last));
    if (next.Get() < 0) {
      if (!last || errno != ENOENT) return errno;
      finalName = std::move(name);  // a free name, where a new file goes
      break;
    }
    struct stat status {};
    if (::fstat(next.Get(), &status) != 0) return errno;
    if (S_ISLNK(status.st_mode)) {
      if (++links > kMaxLinks) return refuse(ELOOP);
      // A link of procfs (a process's root or working directory, an open
      // file) leads to what the process holds, which its text only
      // describes: "/" in another mount namespace, "NAME (deleted)". The
      // kernel follows it here as its own walk does. At the name's end it
      // leads to a file without a name in a directory, which no new file
      // can replace.
      if (IsOnProcFileSystem(at.Get())) {
        if (last) return refuse(EOPNOTSUPP);
        at.Reset(::openat(at.Get(), name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (at.Get() < 0) return errno;
        path += name + "/";
        throughKernelLink = true;
        continue;
      }
      struct stat parent {};
      if (::fstat(at.Get(), &parent) != 0) return errno;
      if (const int error = MayUseInSharedDirectory(status, parent)) return refuse(error);
      std::string text;
      if (const int error = ReadLink(next.Get(), text)) return error;
      if (text.empty()) return ENOENT;
      if (const int error = startAt(text)) return error;
      rest.Prepend(text);
      continue;
    }
    // What holds the last name is judged by the caller.
    if (last) {
      finalName = std::move(name);
      break;
    }
    if (!S_ISDIR(status.st_mode)) return ENOTDIR;
    at.Reset(next.Release());
    path += name + "/";
  }
  walked.directory = ::openat(at.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A directory that the caller may write and search but not read (0300)
  // takes a new file as open(2) makes one there.
  if (walked.directory < 0 && errno == EACCES) {
    walked.directory = at.Release();
    walked.directoryReadable = false;
  }
  if (walked.directory < 0) return errno;
  walked.directoryPath = std::move(path);
  walked.finalName = std::move(finalName);
  return 0;
}

}  // namespace platform
