// Test helper: some steps of a test run as another user, for rules that tell
// users apart (links in shared directories, owners of replaced files). Only
// root can take another user's ids, so such tests skip elsewhere.
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

constexpr uid_t kRootUid = 0;
constexpr gid_t kRootGid = 0;
// The unprivileged user and group that every Debian system has.
constexpr uid_t kNobodyUid = 65534;
constexpr gid_t kNoGroupGid = 65534;

inline bool CanActAsOtherUsers() { return ::geteuid() == 0; }

// Runs `body` in a child process with the user `uid`, the group `gid` and no
// other groups; answers what `body` answered (0 to 254), 255 when the child
// could not take those ids, or -1 when it did not end by itself. `body`
// reports through its answer alone: a test assertion in the child would go
// unseen. With `rootAtHand`, root stays the saved user and group: the child
// has the user's rights for all that it does, with no capability in effect,
// and a TRootForAWhile in `body` gives it root's for a moment.
inline int RunAsUser(uid_t uid, gid_t gid, const std::function<int()>& body, bool rootAtHand = false) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    const uid_t savedUid = rootAtHand ? kRootUid : uid;
    const gid_t savedGid = rootAtHand ? kRootGid : gid;
    const bool changed = ::setgroups(0, nullptr) == 0 && ::setresgid(gid, gid, savedGid) == 0 &&
                         ::setresuid(uid, uid, savedUid) == 0;
    ::_exit(changed ? body() & 0xff : 255);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Root's rights for as long as this lives, in a child that RunAsUser started
// with root at hand (or in root's own process); the user's again after.
class TRootForAWhile {
 public:
  TRootForAWhile() : uid_(::geteuid()), gid_(::getegid()) {
    rooted_ = ::setresuid(static_cast<uid_t>(-1), kRootUid, static_cast<uid_t>(-1)) == 0 &&
              ::setresgid(static_cast<gid_t>(-1), kRootGid, static_cast<gid_t>(-1)) == 0;
  }
  ~TRootForAWhile() {
    ::setresgid(static_cast<gid_t>(-1), gid_, static_cast<gid_t>(-1));
    ::setresuid(static_cast<uid_t>(-1), uid_, static_cast<uid_t>(-1));
  }
  TRootForAWhile(const TRootForAWhile&) = delete;
  TRootForAWhile& operator=(const TRootForAWhile&) = delete;

  bool Rooted() const { return rooted_; }

 private:
  uid_t uid_;
  gid_t gid_;
  bool rooted_ = false;
};
