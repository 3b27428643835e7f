/*
 * Gives a file a target name only while the name stays free. The rename that keeps the target free
 * comes first, then a hard link followed by removal of the old name. Where there are no hard
 * links, an empty O_EXCL file claims the name, and TNameClaim keeps its status so that later calls
 * can tell the claim from any file that replaces it.
 */
#include "platform/replacing/freeName.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "platform/descriptor.h"
#include "platform/replacing/oldFile.h"

namespace platform {

bool HasNoHardLinks(int error) { return error == EPERM || error == EOPNOTSUPP || error == ENOSYS; }

bool RenameFlagRefused(int error) { return error == EINVAL || error == ENOSYS || error == EPERM; }

// A filter's EPERM is no want of hard links: the link is tried, and tells.
int RenameToFreeName(int directory, const std::string& from, const std::string& to) {
  if (::renameat2(directory, from.c_str(), directory, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (!RenameFlagRefused(errno)) return errno;
  // A link over an existing name fails, so nothing is replaced; `from` loses its name only after
  // the link, and a failed removal is ignored.
  if (::linkat(directory, from.c_str(), directory, to.c_str(), 0) != 0) return errno;
  ::unlinkat(directory, from.c_str(), 0);
  return 0;
}

void DropNameTheRenameLeft(int directory, const std::string& name, const struct stat& file) {
  struct stat held {};
  if (::fstatat(directory, name.c_str(), &held, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(held, file))
    ::unlinkat(directory, name.c_str(), 0);
}

bool TNameClaim::HoldsAsMade(const struct stat& file) const {
  return claimed_ && SameFile(file, claim_) && file.st_size == 0 && file.st_mtim.tv_sec == claim_.st_mtim.tv_sec &&
         file.st_mtim.tv_nsec == claim_.st_mtim.tv_nsec;
}

void TNameClaim::Drop(int directory, const std::string& name) {
  struct stat held {};
  if (claimed_ && ::fstatat(directory, name.c_str(), &held, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(held, claim_))
    ::unlinkat(directory, name.c_str(), 0);
  claimed_ = false;
}

int TakeFreeName(int directory, const std::string& from, const std::string& to, TNameClaim& claim,
                 mode_t claimMode) {
  const int error = RenameToFreeName(directory, from, to);
  if (error == 0 || !HasNoHardLinks(error)) return error;
  const TDescriptor made(
      ::openat(directory, to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, claimMode));
  // Where something took the name since, O_EXCL fails and no claim is recorded.
  if (made.Get() < 0 || ::fstat(made.Get(), &claim.claim_) != 0) return errno;
  claim.claimed_ = true;
  // The caller gets EEXIST even for its own claim, and HoldsAsMade tells the claim apart.
  return EEXIST;
}

}  // namespace platform
