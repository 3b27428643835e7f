// The overflow id is read from /proc/sys/kernel at every check, and the
// namespace's map from /proc/self only when the id is that overflow id; the
// map of a process never changes once it is written, but a check is rare
// enough (a link or a file of that id) to read it anew. Without /proc (a
// chroot, a container that mounts none) the overflow id is taken as 65534
// and the map as one that leaves ids unmapped: an owner of that id is then
// nobody's, which refuses what it might have allowed, never the other way.
#include "platform/userNamespaceIds.h"

#include <cstdint>
#include <fstream>
#include <string>

namespace platform {

namespace {

// The id the kernel shows for what it cannot map where the file tells
// nothing else.
constexpr uint32_t kDefaultOverflowId = 65534;
// Every id there is: (uid_t)-1 is no id.
constexpr uint64_t kAllIds = 4294967295u;

uint32_t OverflowId(const char* file) {
  std::ifstream in(file);
  uint32_t id = kDefaultOverflowId;
  if (!(in >> id)) return kDefaultOverflowId;
  return id;
}

// Whether the map (lines "inside outside count", ranges that never
// overlap) names every id; false where it cannot be read, so that an id
// that shows as the overflow id counts as unknown there.
bool MapsEveryId(const char* file) {
  std::ifstream in(file);
  uint64_t inside = 0, outside = 0, count = 0, mapped = 0;
  while (in >> inside >> outside >> count) mapped += count;
  return mapped >= kAllIds;
}

}  // namespace

bool IsUnknownUser(uid_t uid) {
  return uid == OverflowId("/proc/sys/kernel/overflowuid") && !MapsEveryId("/proc/self/uid_map");
}

bool IsUnknownGroup(gid_t gid) {
  return gid == OverflowId("/proc/sys/kernel/overflowgid") && !MapsEveryId("/proc/self/gid_map");
}

}  // namespace platform
