// WalkPath against the kernel's own walk: each name leads to the file that
// open(2) with O_CREAT reaches, or is refused with its errno, through links
// as directories on the way and as the name's end, relative and absolute
// link texts, ".." after a link, and chains of links as long as the kernel
// follows. The rule for links in shared directories is tried through the
// replacement (replacingFile_test.cpp).
#include "platform/pathWalk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testsupport/scratch_dir.h"

namespace {

// The tree every row walks in, below `root`: directories a and a/b with the
// file a/b/file, and links on the way and at the end.
void MakeTree(const std::filesystem::path& root) {
  std::filesystem::create_directories(root / "a/b");
  std::ofstream(root / "a/b/file") << "old";
  std::filesystem::create_symlink("b", root / "a/tob");
  std::filesystem::create_symlink("..", root / "a/up");
  std::filesystem::create_symlink(root / "a/b", root / "absolute");
  std::filesystem::create_symlink("a/b/file", root / "file");
  std::filesystem::create_symlink("a/tob/new", root / "dangling");
  std::filesystem::create_symlink("a/b/new/", root / "slashed");
  std::filesystem::create_symlink("a/b/file", root / "notdir");
  std::filesystem::create_symlink("loop", root / "loop");
  std::filesystem::create_symlink("/", root / "root");
  // chain0 leads through 41 links to the file: chainN is 41 - N links.
  for (int n = 0; n <= 40; ++n)
    std::filesystem::create_symlink(n < 40 ? "chain" + std::to_string(n + 1) : "a/b/file",
                                     root / ("chain" + std::to_string(n)));
}

// The file the kernel reaches for `name` (created when it was free), or
// its errno.
int KernelReaches(const std::string& name, struct stat& reached) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  const int error = ::fstat(fd, &reached) == 0 ? 0 : errno;
  ::close(fd);
  return error;
}

TEST(PathWalk, ANameLeadsWhereTheKernelsWalkLeads) {
  const TScratchDir dir;
  MakeTree(dir.Path());
  const std::filesystem::path workingDirectory = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  const char* const names[] = {
      "a/b/file",         // no link
      "a//b/./file",      // empty and "." components
      "a/tob/file",       // a link on the way
      "a/tob/../b/file",  // ".." after a link: the parent of where it led
      "a/up/a/b/file",    // a link to ".."
      "absolute/file",    // an absolute link on the way
      "file",             // a link as the name's end
      "dangling",         // a link to a free name: a new file there
      "chain1",           // 40 links
      "chain0",           // 41 links: ELOOP
      "loop",             // ELOOP
      "notdir/file",      // a file as a directory on the way: ENOTDIR
      "a/missing/file",   // ENOENT
      "slashed",          // a link whose text ends in "/": EISDIR
      "a/b/",             // EISDIR
      "a/b/.",            // EISDIR
      "a/..",             // EISDIR
      "root",             // a link to "/" alone: EISDIR
      "a/b/new",          // a free name
  };
  std::vector<std::string> rows(std::begin(names), std::end(names));
  rows.push_back((dir / "a/tob/../b/./file").string());                  // an absolute name
  rows.push_back("../" + dir.Path().filename().string() + "/a/b/file");  // out of the working directory
  for (const std::string& name : rows) {
    SCOPED_TRACE(name);
    platform::TWalkedPath walked;
    const int walkError = platform::WalkPath(name, walked);
    struct stat reached {};
    const int kernelError = KernelReaches(name, reached);
    EXPECT_EQ(walkError, kernelError) << std::strerror(walkError) << " where the kernel answers "
                                      << std::strerror(kernelError);
    if (walkError != 0) {
      EXPECT_EQ(walked.directory, -1);
      continue;
    }
    struct stat walkedTo {};
    EXPECT_EQ(::fstatat(walked.directory, walked.finalName.c_str(), &walkedTo, AT_SYMLINK_NOFOLLOW), 0);
    EXPECT_EQ(walkedTo.st_ino, reached.st_ino) << "the walk reached another file";
    // The directory's path names it without a link, "." or "..", but for
    // the ".." that lead out of the working directory.
    const std::filesystem::path directory = walked.directoryPath.empty() ? "." : walked.directoryPath;
    EXPECT_EQ(std::filesystem::path(walked.directoryPath).lexically_normal(), walked.directoryPath);
    EXPECT_EQ(std::filesystem::absolute(directory).lexically_normal(),
              std::filesystem::canonical(directory).lexically_normal() / "")
        << walked.directoryPath;
    struct stat named {};
    EXPECT_EQ(::stat((directory / walked.finalName).c_str(), &named), 0);
    EXPECT_EQ(named.st_ino, reached.st_ino) << "the path leads elsewhere";
    ::close(walked.directory);
    std::filesystem::remove(dir / "a/b/new");  // free again for the next row
  }
  std::filesystem::current_path(workingDirectory);
}

}  // namespace
