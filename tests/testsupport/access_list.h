// Test helper: gives a file or a directory a POSIX ACL without the acl
// package's tools, by writing the extended attribute the kernel reads (a
// version, then tag, permission and id of each entry, little-endian).
#pragma once

#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <sys/xattr.h>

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
