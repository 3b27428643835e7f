/*
 * Checks the user-directory helpers against a scratch directory and the process environment. The
 * first test covers building nested directory trees and making owner-only directories with fresh
 * names. The second covers reading environment variables, finding a home directory while HOME is
 * unset, and finding the executable's directory.
 */
#include "platform/userdirs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "testsupport/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

TEST(UserDirs, CreateDirectoryTreeMakesEveryLevel) {
  const TScratchDir scratch;
  const fs::path& root = scratch.Path();
  EXPECT_TRUE(CreateDirectoryTree((root / "a" / "b" / "c").string(), 0700));
  EXPECT_TRUE(fs::is_directory(root / "a" / "b" / "c"));
  EXPECT_TRUE(CreateDirectoryTree((root / "a" / "b").string() + "/", 0700));  // existing, trailing "/"
  std::ofstream(root / "file") << "x";
  // "sub" cannot be made under a regular file, so the call fails instead of succeeding partway.
  EXPECT_FALSE(CreateDirectoryTree((root / "file" / "sub").string(), 0700));
  EXPECT_FALSE(CreateDirectoryTree("", 0700));

  const std::string privateDir = CreatePrivateDirectory(root.string(), "p-");
  ASSERT_FALSE(privateDir.empty());
  EXPECT_NE(CreatePrivateDirectory(root.string(), "p-"), privateDir);  // never the same one twice
  // Masking with perms::all keeps only the rwx bits, so the check is that the mode is exactly
  // 0700.
  EXPECT_EQ(fs::status(privateDir).permissions() & fs::perms::all, fs::perms::owner_all);
  // A parent that does not exist gives an empty string rather than being created.
  EXPECT_EQ(CreatePrivateDirectory((root / "missing").string(), "p-"), "");
}

TEST(UserDirs, EnvironmentAndHome) {
  ::setenv("KS_USERDIRS_TEST", "value", 1);
  EXPECT_EQ(GetEnvironmentText("KS_USERDIRS_TEST"), "value");
  ::unsetenv("KS_USERDIRS_TEST");
  EXPECT_EQ(GetEnvironmentText("KS_USERDIRS_TEST"), "");
  const std::string home = GetEnvironmentText("HOME");
  ::unsetenv("HOME");
  EXPECT_FALSE(GetHomeDirectory().empty());  // from the password database
  // HOME is put back only when it held text before, so a HOME that was empty stays unset.
  if (!home.empty()) ::setenv("HOME", home.c_str(), 1);
  EXPECT_TRUE(IsExistingDirectory(GetExecutableDirectory()));
}

}  // namespace
