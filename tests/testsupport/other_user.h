// Test helper: some steps of a test run as another user, for rules that tell
// users apart (links in shared directories, owners of replaced files). Only
// root can take another user's ids, so such tests skip elsewhere.
#pragma once

#include <grp.h>
#include <sched.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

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

// Runs `body` in a child process that entered a new user namespace as
// `uid` (and the group of that number), where `mapped` ids stand each for
// itself, for users and groups alike, and every other id shows as the
// overflow id; answers what `body` answered (0 to 254), 255 where the
// namespace could not be made, or -1 when the child did not end by itself.
// Inside, `body` has every capability over what the namespace maps (`uid` 0
// is root there).
inline int RunInUserNamespace(uid_t uid, const std::vector<uint32_t>& mapped, const std::function<int()>& body) {
  int entered[2], mappedPipe[2];
  if (::pipe(entered) != 0) return 255;
  if (::pipe(mappedPipe) != 0) {
    ::close(entered[0]);
    ::close(entered[1]);
    return 255;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    const bool in = ::setgroups(0, nullptr) == 0 && ::setresgid(uid, uid, uid) == 0 &&
                    ::setresuid(uid, uid, uid) == 0 && ::unshare(CLONE_NEWUSER) == 0;
    char byte = in ? 'u' : '-';
    if (::write(entered[1], &byte, 1) != 1 || !in) ::_exit(255);
    if (::read(mappedPipe[0], &byte, 1) != 1 || byte != 'm') ::_exit(255);
    ::_exit(body() & 0xff);
  }
  char byte = 0;
  if (child > 0 && ::read(entered[0], &byte, 1) == 1 && byte == 'u') {
    std::string map;
    for (const uint32_t id : mapped) map += std::to_string(id) + " " + std::to_string(id) + " 1\n";
    byte = 'm';
    for (const char* file : {"uid_map", "gid_map"}) {
      std::ofstream out("/proc/" + std::to_string(child) + "/" + file);
      if (!(out << map << std::flush)) byte = '-';
    }
  }
  const bool ready = byte == 'm';
  if (child > 0) (void)!::write(mappedPipe[1], &byte, 1);
  for (const int fd : {entered[0], entered[1], mappedPipe[0], mappedPipe[1]}) ::close(fd);
  if (child < 0) return 255;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return -1;
  if (!ready) return 255;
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
