// Test helper: everything below a directory as text, one line per path,
// links read and not followed: what a test compares before and after a
// write to see that it changed nothing but the file it was meant to.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testsupport/scratch_dir.h"

// "file 644 <bytes>", a regular file's permission in octal and its bytes.
inline std::string FileTreeEntry(unsigned mode, const std::string& bytes) {
  char octal[8];
  std::snprintf(octal, sizeof octal, "%o", mode & 07777);
  return std::string("file ") + octal + " " + bytes;
}

// Paths relative to `root`, each with "file ...", "link -> TEXT", "dir" or
// "other".
inline std::map<std::string, std::string> DirectoryTree(const std::filesystem::path& root) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string name = entry.path().lexically_relative(root).string();
    struct stat status {};
    if (::lstat(entry.path().c_str(), &status) != 0) {
      tree[name] = "gone";
    } else if (S_ISLNK(status.st_mode)) {
      tree[name] = "link -> " + std::filesystem::read_symlink(entry.path()).string();
    } else if (S_ISDIR(status.st_mode)) {
      tree[name] = "dir";
    } else if (S_ISREG(status.st_mode)) {
      const std::vector<uint8_t> bytes = ReadBytes(entry.path());
      tree[name] = FileTreeEntry(status.st_mode, std::string(bytes.begin(), bytes.end()));
    } else {
      tree[name] = "other";
    }
  }
  return tree;
}
