// The overflow id is read from /proc/sys/kernel at every check, and the
// namespace's map from /proc/self only when the id is that overflow id; the
// map of a process never changes once it is written, but a check is rare
// enough (a link or a file of that id) to read it anew. Each file is read
// from a descriptor, and only where both /proc and the file opened are the
// kernel's procfs: a plain directory or a tmpfs at /proc may be anyone's,
// and would tell what they wrote. Without procfs at /proc (a chroot, a
// container that mounts none, a directory in its place) the overflow id is
// taken as 65534 and the map as one that leaves ids unmapped: an owner of
// that id is then nobody's, which refuses what it might have allowed, never
// the other way.
#include "platform/userNamespaceIds.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <sstream>
#include <string>

#include "platform/descriptor.h"
#include "platform/pathWalk.h"

namespace platform {

namespace {

// The id the kernel shows for what it cannot map where the file tells
// nothing else.
constexpr uint32_t kDefaultOverflowId = 65534;
// Every id there is: (uid_t)-1 is no id.
constexpr uint64_t kAllIds = 4294967295u;
// Far more than an id or a map of ranges takes.
constexpr size_t kLongestProcText = 65536;

// The text of `name` under /proc, read where /proc and the file are procfs;
// empty where they are not, or where it cannot be read.
std::string ProcText(const char* name) {
  const TDescriptor proc(::open("/proc", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (proc.Get() < 0 || !IsOnProcFileSystem(proc.Get())) return {};
  const TDescriptor file(::openat(proc.Get(), name, O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (file.Get() < 0 || !IsOnProcFileSystem(file.Get())) return {};
  std::string text;
  char buffer[4096];
  for (ssize_t got = 0; text.size() < kLongestProcText;) {
    got = ::read(file.Get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  return text;
}

uint32_t OverflowId(const char* name) {
  std::istringstream in(ProcText(name));
  uint32_t id = kDefaultOverflowId;
  if (!(in >> id)) return kDefaultOverflowId;
  return id;
}

// Whether the map (lines "inside outside count", ranges that never
// overlap) names every id; false where it cannot be read, so that an id
// that shows as the overflow id counts as unknown there.
bool MapsEveryId(const char* name) {
  std::istringstream in(ProcText(name));
  uint64_t inside = 0, outside = 0, count = 0, mapped = 0;
  while (in >> inside >> outside >> count) mapped += count;
  return mapped >= kAllIds;
}

}  // namespace

bool IsUnknownUser(uid_t uid) {
  return uid == OverflowId("sys/kernel/overflowuid") && !MapsEveryId("self/uid_map");
}

bool IsUnknownGroup(gid_t gid) {
  return gid == OverflowId("sys/kernel/overflowgid") && !MapsEveryId("self/gid_map");
}

}  // namespace platform
