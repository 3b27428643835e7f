// The replacement's last steps: a stream without errors is synced, renamed
// over its target and the directory synced after the rename; any failure
// before the rename keeps the old file and removes the temporary.
#include "platform/replacingFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "testsupport/scratch_dir.h"

namespace {

// Stands in for the sync of a directory while set; the C library offers no
// other place to see that sync or to make it fail as a device would.
std::function<int()> directorySync;

std::string Text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// Every fsync of this test program comes here; all but a directory's go on
// to the kernel.
extern "C" int fsync(int fd) {
  struct stat status {};
  if (directorySync && ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) return directorySync();
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace {

TEST(ReplacingFile, OnlyAStreamWithoutErrorsTakesTheTargetsPlaceAndItsNameIsSynced) {
  struct Case {
    const char* what;
    bool breakStream;       // the descriptor refuses a write: only the error flag is left
    bool targetIsDirectory;  // by the time of the rename
    bool directorySyncFails;
    int error;
    platform::TReplaceStep step;
  };
  const Case cases[] = {
      {"clean", false, false, false, 0, platform::TReplaceStep::kWrite},
      {"error flag", true, false, false, EIO, platform::TReplaceStep::kWrite},
      {"target is a directory", false, true, false, EISDIR, platform::TReplaceStep::kRename},
      {"the directory's sync fails", false, false, true, EIO, platform::TReplaceStep::kSyncDirectory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TScratchDir dir;
    const auto target = dir / "target";
    std::ofstream(target) << "old";
    platform::TReplacingFile replacement;
    int error = 0;
    platform::TReplaceStep step = platform::TReplaceStep::kWrite;
    std::FILE* stream = replacement.Create(target.string(), 0666, error, step);
    ASSERT_NE(stream, nullptr) << std::strerror(error);
    EXPECT_EQ(replacement.TemporaryPath().parent_path(), dir.Path());
    std::fputs("new", stream);
    if (c.breakStream) {
      const int readOnly = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      ::dup2(readOnly, ::fileno(stream));
      ::close(readOnly);
      std::fflush(stream);
    }
    if (c.targetIsDirectory) {
      std::filesystem::remove(target);
      std::filesystem::create_directory(target);
    }
    std::vector<std::string> seenAtDirectorySync;
    directorySync = [&] {
      seenAtDirectorySync.push_back(Text(target));
      if (!c.directorySyncFails) return 0;
      errno = EIO;
      return -1;
    };
    EXPECT_EQ(replacement.Commit(stream, step), c.error);
    directorySync = nullptr;
    if (c.error != 0) {
      EXPECT_EQ(step, c.step);
    }
    const bool renamed = c.error == 0 || c.step == platform::TReplaceStep::kSyncDirectory;
    EXPECT_EQ(seenAtDirectorySync, renamed ? std::vector<std::string>{"new"} : std::vector<std::string>{});
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "a temporary was left";
    if (!c.targetIsDirectory) {
      EXPECT_EQ(Text(target), renamed ? "new" : "old");
    }
  }
}

}  // namespace
