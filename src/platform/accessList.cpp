// The attribute holds a version and then entries of tag, permission and id,
// each little-endian, in the order the kernel keeps them (by tag, then id);
// a list read from a file goes back in that same order.
#include "platform/accessList.h"

#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform {

namespace {

constexpr char kAttribute[] = "system.posix_acl_access";
constexpr size_t kHeaderSize = 4, kEntrySize = 8;
constexpr uint16_t kAllPermissions = ACL_READ | ACL_WRITE | ACL_EXECUTE;
// An id for the entries that name no one: the owning user, the owning
// group, the mask and the others.
constexpr uint32_t kNoId = static_cast<uint32_t>(ACL_UNDEFINED_ID);

uint32_t ReadLittleEndian(const std::string& bytes, size_t at, size_t size) {
  uint32_t value = 0;
  for (size_t i = size; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

void AppendLittleEndian(std::string& bytes, uint32_t value, size_t size) {
  for (size_t i = 0; i < size; ++i, value >>= 8) bytes.push_back(static_cast<char>(value & 0xff));
}

bool IsKnownTag(uint16_t tag) {
  return tag == ACL_USER_OBJ || tag == ACL_USER || tag == ACL_GROUP_OBJ || tag == ACL_GROUP || tag == ACL_MASK ||
         tag == ACL_OTHER;
}

}  // namespace

TAccessList TAccessList::FromMode(mode_t mode) {
  TAccessList list;
  list.entries_ = {{ACL_USER_OBJ, static_cast<uint16_t>(mode >> 6 & kAllPermissions), kNoId},
                   {ACL_GROUP_OBJ, static_cast<uint16_t>(mode >> 3 & kAllPermissions), kNoId},
                   {ACL_OTHER, static_cast<uint16_t>(mode & kAllPermissions), kNoId}};
  return list;
}

bool TAccessList::Parse(const std::string& bytes) {
  entries_.clear();
  if (bytes.size() < kHeaderSize || (bytes.size() - kHeaderSize) % kEntrySize != 0 ||
      ReadLittleEndian(bytes, 0, 4) != POSIX_ACL_XATTR_VERSION)
    return false;
  for (size_t at = kHeaderSize; at < bytes.size(); at += kEntrySize) {
    const TEntry entry{static_cast<uint16_t>(ReadLittleEndian(bytes, at, 2)),
                       static_cast<uint16_t>(ReadLittleEndian(bytes, at + 2, 2)), ReadLittleEndian(bytes, at + 4, 4)};
    if (!IsKnownTag(entry.tag) || (entry.permission & ~kAllPermissions) != 0) return false;
    entries_.push_back(entry);
  }
  return Find(ACL_USER_OBJ) != nullptr && Find(ACL_GROUP_OBJ) != nullptr && Find(ACL_OTHER) != nullptr;
}

std::string TAccessList::Bytes() const {
  std::string bytes;
  AppendLittleEndian(bytes, POSIX_ACL_XATTR_VERSION, 4);
  for (const TEntry& entry : entries_) {
    AppendLittleEndian(bytes, entry.tag, 2);
    AppendLittleEndian(bytes, entry.permission, 2);
    AppendLittleEndian(bytes, entry.id, 4);
  }
  return bytes;
}

mode_t TAccessList::ModeBits() const {
  const TEntry* owner = Find(ACL_USER_OBJ);
  const TEntry* group = Find(ACL_MASK);
  if (group == nullptr) group = Find(ACL_GROUP_OBJ);
  const TEntry* other = Find(ACL_OTHER);
  if (owner == nullptr || group == nullptr || other == nullptr) return 0;
  return static_cast<mode_t>(owner->permission << 6 | group->permission << 3 | other->permission);
}

void TAccessList::NarrowForNewOwnerAndGroup(bool ownerChanged, bool groupChanged) {
  TEntry* owner = Find(ACL_USER_OBJ);
  TEntry* group = Find(ACL_GROUP_OBJ);
  TEntry* other = Find(ACL_OTHER);
  TEntry* mask = Find(ACL_MASK);
  if (owner == nullptr || group == nullptr || other == nullptr) return;
  if (groupChanged) {
    // Members of the new owning group had the others' rights, or, in a named
    // group, that group's rights only: a matching group entry keeps a user
    // from the others' entry.
    uint16_t newcomers = other->permission;
    for (const TEntry& entry : entries_)
      if (entry.tag == ACL_GROUP) newcomers &= entry.permission;
    // Members of the old owning group in no named group fall to the others.
    const uint16_t leavers = group->permission & (mask != nullptr ? mask->permission : kAllPermissions);
    group->permission &= newcomers;
    other->permission &= leavers;
  }
  if (ownerChanged) {
    // The old owner now falls under a named entry, a group entry (each
    // limited by the mask) or the others' entry.
    const uint16_t maskBefore = mask != nullptr ? mask->permission : 0;
    (mask != nullptr ? mask : group)->permission &= owner->permission;
    other->permission &= owner->permission;
    // Where the mode's group bits grant nothing, the kernel passes the list
    // by: the users and groups it names fall to the others' entry. So a
    // mask that this empties takes from the others what they did not have.
    if (maskBefore != 0 && mask->permission == 0)
      for (const TEntry& entry : entries_)
        if (entry.tag == ACL_USER || entry.tag == ACL_GROUP) other->permission &= entry.permission & maskBefore;
  }
}

uint16_t TAccessList::LeastGranted() const {
  const TEntry* mask = Find(ACL_MASK);
  uint16_t least = Find(ACL_OTHER) != nullptr ? Find(ACL_OTHER)->permission : 0;
  for (const TEntry& entry : entries_)
    if (entry.tag == ACL_GROUP_OBJ || entry.tag == ACL_GROUP)
      least &= entry.permission & (mask != nullptr ? mask->permission : kAllPermissions);
  return least;
}

uint16_t TAccessList::GrantedThrough(uint16_t tag, uint32_t id) const {
  for (const TEntry& entry : entries_) {
    if (entry.tag != tag || entry.id != id) continue;
    const TEntry* mask = Find(ACL_MASK);
    const bool grouped = tag == ACL_USER || tag == ACL_GROUP_OBJ || tag == ACL_GROUP;
    return grouped && mask != nullptr ? entry.permission & mask->permission : entry.permission;
  }
  return LeastGranted();
}

void TAccessList::NarrowTo(const TAccessList& other) {
  if (Find(ACL_USER_OBJ) == nullptr || Find(ACL_GROUP_OBJ) == nullptr || Find(ACL_OTHER) == nullptr) return;
  // The entries of both lists, in the kernel's order (by tag, then id).
  std::vector<TEntry> both = entries_;
  for (const TEntry& entry : other.entries_)
    if (entry.tag != ACL_MASK && std::none_of(both.begin(), both.end(), [&](const TEntry& have) {
          return have.tag == entry.tag && have.id == entry.id;
        }))
      both.push_back(entry);
  std::erase_if(both, [](const TEntry& entry) { return entry.tag == ACL_MASK; });
  std::sort(both.begin(), both.end(), [](const TEntry& a, const TEntry& b) {
    return a.tag != b.tag ? a.tag < b.tag : a.id < b.id;
  });
  uint16_t mask = 0;
  bool named = false;
  for (TEntry& entry : both) {
    entry.permission = GrantedThrough(entry.tag, entry.id) & other.GrantedThrough(entry.tag, entry.id);
    if (entry.tag == ACL_USER || entry.tag == ACL_GROUP_OBJ || entry.tag == ACL_GROUP) mask |= entry.permission;
    named = named || entry.tag == ACL_USER || entry.tag == ACL_GROUP;
  }
  if (named) {
    both.push_back({ACL_MASK, mask, kNoId});
    std::sort(both.begin(), both.end(), [](const TEntry& a, const TEntry& b) {
      return a.tag != b.tag ? a.tag < b.tag : a.id < b.id;
    });
    // Where the mode's group bits grant nothing the kernel passes the list
    // by, and the users and groups it names fall to the others' entry.
    if (mask == 0)
      for (TEntry& entry : both)
        if (entry.tag == ACL_OTHER) entry.permission = 0;
  }
  entries_ = std::move(both);
}

TAccessList TAccessList::PrivateToOwner() const {
  TAccessList list = *this;
  TEntry* group = list.Find(ACL_MASK);
  if (group == nullptr) group = list.Find(ACL_GROUP_OBJ);
  if (group != nullptr) group->permission = 0;
  if (TEntry* other = list.Find(ACL_OTHER)) other->permission = 0;
  return list;
}

TAccessList::TEntry* TAccessList::Find(uint16_t tag) {
  for (TEntry& entry : entries_)
    if (entry.tag == tag) return &entry;
  return nullptr;
}

const TAccessList::TEntry* TAccessList::Find(uint16_t tag) const { return const_cast<TAccessList*>(this)->Find(tag); }

namespace {

// Reads the attribute with `get` (getxattr's answer for a buffer and its
// size), which may grow between asking for its size and reading it.
template <typename TGet>
int ReadAccessListWith(const TGet& get, TAccessList& list, bool& found) {
  found = false;
  for (int attempt = 0; attempt < 4; ++attempt) {
    ssize_t size = get(nullptr, 0);
    std::string bytes(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    if (size >= 0) size = get(bytes.data(), bytes.size());
    if (size < 0 && errno == ERANGE) continue;
    // A file system that keeps no ACL gives its files none.
    if (size < 0) return errno == ENODATA || errno == EOPNOTSUPP ? 0 : errno;
    bytes.resize(static_cast<size_t>(size));
    if (!list.Parse(bytes)) return EINVAL;
    found = true;
    return 0;
  }
  return ERANGE;
}

}  // namespace

int ReadAccessList(int fd, TAccessList& list, bool& found) {
  return ReadAccessListWith([fd](void* bytes, size_t size) { return ::fgetxattr(fd, kAttribute, bytes, size); },
                            list, found);
}

int ReadAccessListOfName(const std::string& path, TAccessList& list, bool& found) {
  return ReadAccessListWith(
      [&path](void* bytes, size_t size) { return ::getxattr(path.c_str(), kAttribute, bytes, size); }, list, found);
}

int ReadAccessListAt(int directory, const std::string& name, TAccessList& list, bool& found) {
  // The call's number and arguments, which older C library headers do not
  // name (x86-64's number).
  constexpr long kGetxattrat = 464;
  struct {
    uint64_t value;
    uint32_t size;
    uint32_t flags;
  } arguments{};
  return ReadAccessListWith(
      [&](void* bytes, size_t size) {
        arguments = {reinterpret_cast<uintptr_t>(bytes), static_cast<uint32_t>(size), 0};
        return static_cast<ssize_t>(::syscall(kGetxattrat, directory, name.c_str(), AT_SYMLINK_NOFOLLOW,
                                              kAttribute, &arguments, sizeof arguments));
      },
      list, found);
}

int WriteAccessList(int fd, const TAccessList& list) {
  const std::string bytes = list.Bytes();
  return ::fsetxattr(fd, kAttribute, bytes.data(), bytes.size(), 0) == 0 ? 0 : errno;
}

int RemoveAccessList(int fd) {
  if (::fremovexattr(fd, kAttribute) == 0 || errno == ENODATA || errno == EOPNOTSUPP) return 0;
  return errno;
}

}  // namespace platform
