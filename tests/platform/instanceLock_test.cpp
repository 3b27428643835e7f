// The single-instance lock and the runtime directory it lives in.
#include "platform/instanceLock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "testsupport/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::TInstanceLock;

// Two objects in one process already exclude each other, so the lock belongs to the holding object
// and not to the process.
TEST(InstanceLock, OneHolderAtATime) {
  const TScratchDir scratch;
  const std::string path = (scratch / "Skarvel -user.lock").string();
  {
    TInstanceLock first;
    ASSERT_EQ(first.Acquire(path), TInstanceLock::TResult::kAcquired);
    EXPECT_TRUE(first.IsHeld());
    TInstanceLock second;
    EXPECT_EQ(second.Acquire(path), TInstanceLock::TResult::kHeldElsewhere);
    EXPECT_FALSE(second.IsHeld());
  }
  // Released with its holder; the file stays.
  EXPECT_TRUE(fs::exists(path));
  // Both holders have gone out of scope by now, so success here shows that destroying the holder
  // released the lock.
  TInstanceLock again;
  EXPECT_EQ(again.Acquire(path), TInstanceLock::TResult::kAcquired);
  // The lock file's permission bits are exactly owner read and write, that is 0600.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST(InstanceLock, NeverFollowsALinkPlantedUnderItsName) {
  const TScratchDir scratch;
  const fs::path target = scratch / "elsewhere";
  const fs::path link = scratch / "Skarvel -user.lock";
  fs::create_symlink(target, link);
  TInstanceLock lock;
  // A symbolic link at the lock's name makes Acquire fail with a reason, and the link's target is
  // never created through it.
  EXPECT_EQ(lock.Acquire(link.string()), TInstanceLock::TResult::kFailed);
  EXPECT_FALSE(lock.ErrorText().empty());
  EXPECT_FALSE(fs::exists(target));
}

TEST(InstanceLock, RuntimeDirectoryIsPrivate) {
  const TScratchDir scratch;
  // Both variables are saved and put back at the end; XDG_RUNTIME_DIR keeps apart unset and empty
  // by the pointer, while an empty TMPDIR is restored as unset.
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const std::string savedValue = saved ? saved : "";
  const std::string savedTmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";

  const fs::path own = scratch / "runtime";
  fs::create_directory(own);
  // Mode 0700 makes the directory private, which is what lets XDG_RUNTIME_DIR be used as it is.
  chmod(own.c_str(), 0700);
  setenv("XDG_RUNTIME_DIR", own.c_str(), 1);
  EXPECT_EQ(platform::GetUserRuntimeDirectory(), own.string());

  // Open to others, relative or missing: a private directory of ours in TMPDIR instead.
  setenv("TMPDIR", scratch.Path().c_str(), 1);
  // The fallback is TMPDIR joined with ksplayer- and the effective uid, so uid 1000 gives
  // ksplayer-1000 inside the scratch directory.
  const std::string fallback = (scratch / ("ksplayer-" + std::to_string(geteuid()))).string();
  // Once the directory is opened to everyone, XDG_RUNTIME_DIR is refused even though it exists.
  chmod(own.c_str(), 0777);
  EXPECT_EQ(platform::GetUserRuntimeDirectory(), fallback);
  setenv("XDG_RUNTIME_DIR", "relative/dir", 1);
  EXPECT_EQ(platform::GetUserRuntimeDirectory(), fallback);
  // The fallback that GetUserRuntimeDirectory created has mode 0700.
  EXPECT_EQ(fs::status(fallback).permissions() & fs::perms::all, fs::perms::owner_all);
  // A fallback someone else made open (or a link) is refused.
  fs::remove(fallback);
  // A link at the fallback's name, even to a private directory of ours, yields an empty string
  // rather than a path.
  fs::create_directory_symlink(own, fallback);
  EXPECT_EQ(platform::GetUserRuntimeDirectory(), "");

  if (saved) {
    setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
  } else {
    unsetenv("XDG_RUNTIME_DIR");
  }
  if (savedTmp.empty()) {
    unsetenv("TMPDIR");
  } else {
    setenv("TMPDIR", savedTmp.c_str(), 1);
  }
}

}  // namespace
