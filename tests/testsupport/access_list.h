// Test helper: gives a file or a directory a POSIX ACL without the acl
// package's tools, by writing the extended attribute the kernel reads (a
// version, then tag, permission and id of each entry, little-endian).
#pragma once

#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <sys/xattr.h>

#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

struct TAclEntry {
  uint16_t tag;
  uint16_t permission;  // ACL_READ | ACL_WRITE | ACL_EXECUTE
  uint32_t id = static_cast<uint32_t>(ACL_UNDEFINED_ID);
};
// Entries in the order the kernel takes them: the owner, named users by id,
// the owning group, named groups by id, the mask, the others.
using TAcl = std::vector<TAclEntry>;

constexpr char kAccessAclAttribute[] = "system.posix_acl_access";
constexpr char kDefaultAclAttribute[] = "system.posix_acl_default";

inline std::string AclBytes(const TAcl& acl) {
  std::string bytes;
  const auto append = [&bytes](uint32_t value, int size) {
    for (int i = 0; i < size; ++i, value >>= 8) bytes.push_back(static_cast<char>(value & 0xff));
  };
  append(POSIX_ACL_XATTR_VERSION, 4);
  for (const TAclEntry& entry : acl) {
    append(entry.tag, 2);
    append(entry.permission, 2);
    append(entry.id, 4);
  }
  return bytes;
}

// The entries of the attribute's bytes; none for no bytes.
inline TAcl AclEntries(const std::string& bytes) {
  const auto read = [&bytes](size_t at, size_t size) {
    uint32_t value = 0;
    for (size_t i = size; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
  };
  TAcl acl;
  for (size_t at = 4; at + 8 <= bytes.size(); at += 8)
    acl.push_back({static_cast<uint16_t>(read(at, 2)), static_cast<uint16_t>(read(at + 2, 2)), read(at + 4, 4)});
  return acl;
}

// Sets `attribute` (access or default ACL) of `path`; 0 or the errno.
inline int SetAcl(const std::filesystem::path& path, const char* attribute, const TAcl& acl) {
  const std::string bytes = AclBytes(acl);
  return ::setxattr(path.c_str(), attribute, bytes.data(), bytes.size(), 0) == 0 ? 0 : errno;
}

// The attribute's bytes, "" when the file has none.
inline std::string AclAttribute(const std::filesystem::path& path, const char* attribute) {
  std::string bytes(4096, '\0');
  const ssize_t size = ::getxattr(path.c_str(), attribute, bytes.data(), bytes.size());
  bytes.resize(size > 0 ? static_cast<size_t>(size) : 0);
  return bytes;
}

// Whether files in `directory` can have an ACL that names a user.
inline bool FileSystemKeepsAcls(const std::filesystem::path& directory) {
  const auto probe = directory / "acl-probe";
  std::ofstream(probe) << "";
  constexpr uint32_t kSomeUser = 4321;
  const int error = SetAcl(probe, kAccessAclAttribute,
                           {{ACL_USER_OBJ, 6}, {ACL_USER, 4, kSomeUser}, {ACL_GROUP_OBJ, 0}, {ACL_MASK, 4}, {ACL_OTHER, 0}});
  std::filesystem::remove(probe);
  return error == 0;
}

// Whether the kernel gives a user who is not root, `uid` in `groups`, all of
// `wanted` on a file of `owner` and `group` whose mode has the permission
// bits `mode` and whose access ACL is `acl` (none when empty). The mode and
// the list are taken apart, as a file system may show one changed before
// the other. The owner has the mode's owner bits. The list counts only while
// the mode's group bits grant something; then a named user has that entry
// under the list's mask, anyone in the owning group or a named group has
// the first matching entry that grants `wanted`, under the mask, and
// nothing when they match but none grants it; anyone else has the list's
// others' entry. Without the list the mode counts: its group bits for the
// owning group, the others' for everyone else.
inline bool KernelGrants(mode_t mode, const TAcl& acl, uint32_t owner, uint32_t group, uint32_t uid,
                         const std::vector<uint32_t>& groups, uint16_t wanted) {
  const auto grants = [wanted](unsigned permission) { return (permission & wanted) == wanted; };
  if (uid == owner) return grants(mode >> 6 & 7);
  const auto in = [&groups](uint32_t id) { return std::find(groups.begin(), groups.end(), id) != groups.end(); };
  if (acl.empty() || (mode & 070) == 0) return grants(in(group) ? mode >> 3 & 7 : mode & 7);
  const auto mask = std::find_if(acl.begin(), acl.end(), [](const TAclEntry& entry) { return entry.tag == ACL_MASK; });
  const auto masked = [&](uint16_t permission) { return mask != acl.end() ? permission & mask->permission : permission; };
  for (const TAclEntry& entry : acl)
    if (entry.tag == ACL_USER && entry.id == uid) return grants(masked(entry.permission));
  bool matched = false;
  for (const TAclEntry& entry : acl) {
    if (!(entry.tag == ACL_GROUP_OBJ && in(group)) && !(entry.tag == ACL_GROUP && in(entry.id))) continue;
    matched = true;
    if (grants(entry.permission)) return grants(masked(entry.permission));
  }
  if (matched) return false;
  for (const TAclEntry& entry : acl)
    if (entry.tag == ACL_OTHER) return grants(entry.permission);
  return false;
}

// The permission bits of the mode that the kernel shows for `acl`: the
// mask stands in the group's place where there is one.
inline mode_t AclModeBits(const TAcl& acl) {
  mode_t owner = 0, group = 0, other = 0;
  bool masked = false;
  for (const TAclEntry& entry : acl) {
    if (entry.tag == ACL_USER_OBJ) owner = entry.permission;
    if (entry.tag == ACL_GROUP_OBJ && !masked) group = entry.permission;
    if (entry.tag == ACL_MASK) {
      masked = true;
      group = entry.permission;
    }
    if (entry.tag == ACL_OTHER) other = entry.permission;
  }
  return owner << 6 | group << 3 | other;
}
