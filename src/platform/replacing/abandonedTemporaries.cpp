// A temporary is judged by its lock, which its writer holds from its
// creation until it is in place or given up.
#include "platform/replacing/abandonedTemporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/pathWalk.h"
#include "platform/replacing/temporaryNames.h"

namespace platform {

namespace {

// `listed` is the directory's status.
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

}  // namespace

void RemoveAbandonedTemporaries(int directory, const std::string& name) {
  struct stat listed {};
  if (::fstat(directory, &listed) != 0) return;
  // A directory that the caller may write and search but not read (0300)
  // cannot be listed: there the names that a save running alone takes are
  // tried, and a temporary with a random number stays.
  const int listing = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
  if (entries == nullptr) {
    if (listing >= 0) ::close(listing);
    for (const std::string& candidate : TemporaryNamesInTurn(name)) RemoveIfAbandoned(directory, listed, candidate);
    return;
  }
  const std::vector<std::string> stems = TemporaryStems(name);
  std::vector<std::string> candidates;
  while (const dirent* entry = ::readdir(entries))
    if (IsTemporaryFileName(entry->d_name, stems)) candidates.emplace_back(entry->d_name);
  ::closedir(entries);
  for (const std::string& candidate : candidates) RemoveIfAbandoned(directory, listed, candidate);
}

}  // namespace platform
