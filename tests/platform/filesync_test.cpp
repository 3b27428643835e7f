// Syncing a written stream to its device, and putting the file it wrote in
// another file's place.
#include "platform/filesync.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "testsupport/scratch_dir.h"

namespace {

std::string Text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FileSync, WrittenFileSyncsAndNoStreamFails) {
  std::FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  ASSERT_EQ(std::fputs("data", stream), 1);
  EXPECT_TRUE(SyncFileToDisk(stream));
  std::fclose(stream);
  EXPECT_FALSE(SyncFileToDisk(nullptr));
}

// The replacement renames only a stream without errors; otherwise it
// answers the step and the errno, and removes the temporary file.
TEST(FileSync, ReplacingNeedsAStreamWithoutErrorsAndAFreeTarget) {
  struct Case {
    const char* what;
    bool readFromWriteStream;  // sets the stream's error flag
    bool targetIsDirectory;
    int error;
    platform::TReplaceStep step;
  };
  const Case cases[] = {
      {"clean", false, false, 0, platform::TReplaceStep::kWrite},
      {"error flag", true, false, EIO, platform::TReplaceStep::kWrite},
      {"target is a directory", false, true, EISDIR, platform::TReplaceStep::kRename},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TScratchDir dir;
    const auto target = dir / "target";
    const auto temporary = dir / "target.tmp";
    if (c.targetIsDirectory) {
      std::filesystem::create_directory(target);
    } else {
      std::ofstream(target) << "old";
    }
    std::FILE* stream = std::fopen(temporary.c_str(), c.readFromWriteStream ? "wb" : "w+b");
    ASSERT_NE(stream, nullptr);
    std::fputs("new", stream);
    if (c.readFromWriteStream) std::fgetc(stream);  // a read on a write-only stream fails
    platform::TReplaceStep step = platform::TReplaceStep::kWrite;
    EXPECT_EQ(platform::ReplaceWithStreamFile(stream, temporary, target, step), c.error);
    if (c.error != 0) {
      EXPECT_EQ(step, c.step);
    }
    EXPECT_FALSE(std::filesystem::exists(temporary));
    if (!c.targetIsDirectory) {
      EXPECT_EQ(Text(target), c.error == 0 ? "new" : "old");
    }
  }
}

}  // namespace
