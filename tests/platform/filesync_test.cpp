// Syncing a written stream to its device.
#include "platform/filesync.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

TEST(FileSync, WrittenFileSyncsAndNoStreamFails) {
  std::FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  ASSERT_EQ(std::fputs("data", stream), 1);
  EXPECT_TRUE(SyncFileToDisk(stream));
  std::fclose(stream);
  EXPECT_FALSE(SyncFileToDisk(nullptr));
}

}  // namespace
