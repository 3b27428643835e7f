// The files an end at once removes: those noted and not yet forgotten, and
// the temporary of a replacing write while it is written, never the file it
// became nor one of the same name that another writer made since. The end
// comes once per process, so each case runs in a child of its own (a death
// test that forks, so that it writes where the test looks).
#include "platform/unfinishedFiles.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/replacingFile.h"
#include "testsupport/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(UnfinishedFiles, TheEndRemovesWhatIsStillNoted) {
  GTEST_FLAG_SET(death_test_style, "fast");
  enum class TThen { kStaysNoted, kForgotten, kGoneOutOfScope };
  struct TCase {
    const char* what;
    TThen then;
    bool removed;
  };
  const TCase cases[] = {
      {"still noted", TThen::kStaysNoted, true},
      {"forgotten", TThen::kForgotten, false},
      {"its note went away", TThen::kGoneOutOfScope, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TScratchDir scratch;
    EXPECT_EXIT(
        {
          const int directory = ::open(scratch.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
          std::optional<platform::TUnfinishedFile> note;
          note.emplace();
          note->Reserve(directory, "file");
          std::ofstream(scratch / "file") << "bytes";
          note->Created();
          if (c.then == TThen::kForgotten) note->Forget();
          if (c.then == TThen::kGoneOutOfScope) note.reset();
          platform::RemoveUnfinishedFiles();
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(fs::exists(scratch / "file"), !c.removed);
  }
}

TEST(UnfinishedFiles, AReplacingWriteNotesItsTemporaryUntilItIsInPlace) {
  GTEST_FLAG_SET(death_test_style, "fast");
  for (const bool committed : {false, true}) {
    SCOPED_TRACE(committed ? "in place" : "being written");
    const TScratchDir scratch;
    const fs::path target = scratch / "config.ini";
    std::ofstream(target) << "old";
    // The rule's first temporary: the one this write takes.
    const fs::path temporary = scratch / ".config.ini.0.tmp";
    EXPECT_EXIT(
        {
          platform::TReplacingFile replacing;
          int error = 0;
          platform::TReplaceStep step{};
          std::FILE* stream = replacing.Create(target.string(), 0600, error, step);
          if (stream == nullptr || replacing.TemporaryPath() != temporary || std::fputs("new", stream) < 0)
            std::_Exit(1);
          if (committed) {
            if (replacing.Commit(stream, step) != 0) std::_Exit(2);
            std::ofstream(temporary) << "another writer's";
          }
          platform::RemoveUnfinishedFiles();
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(fs::exists(temporary), committed);
    std::ifstream in(target);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, committed ? "new" : "old");
  }
}

}  // namespace
