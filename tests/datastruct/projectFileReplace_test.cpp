// Replacing a saved project file: a write cut short keeps the old file (and
// its backup as it was), a complete one replaces it.
#include "datastruct/projectFileReplace.h"

#include <gtest/gtest.h>

#include "testsupport/file_size_limit.h"
#include "testsupport/scratch_dir.h"

namespace {

TEST(ProjectFileReplace, AWriteCutShortNeverReplacesTheOldFile) {
  const TScratchDir dir;
  const std::vector<uint8_t> project = TestBytes(10000, 5);
  for (const bool keepBackup : {false, true}) {
    SCOPED_TRACE(keepBackup ? "with backup" : "without backup");
    const auto target = dir / (keepBackup ? "backed.kpf" : "plain.kpf");
    ExpectCutWritesKeepTheOldFile(target, TestBytes(700, 6), [&] {
      return WriteFileReplacing(target, project.data(), project.size(), keepBackup);
    });
  }
}

}  // namespace
