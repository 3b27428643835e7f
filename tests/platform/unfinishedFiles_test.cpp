// The files an end at once removes: those noted and not yet forgotten, and
// the temporary of a replacing write while it is written; never the file it
// became, nor one that another writer made under the temporary's name from
// the moment that name was free again (the rename, the removal of a write
// given up, a cleaner that took the file first); and a writer whose
// temporary the end removed leaves that name alone. The end comes once per
// process, so each case runs in a child of its own (a death test that
// forks, so that it writes where the test looks).
#include "platform/unfinishedFiles.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "platform/replacingFile.h"
#include "testsupport/rename_calls.h"
#include "testsupport/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Where a child lets the temporary's name go free, after which another
// writer takes the name at once and the end comes: the interposed calls
// below act only in such a child. Or the end, which comes first, frees it.
enum class TFreedBy { kNothing, kRename, kRemoval, kCleaner, kTheEnd };
TFreedBy theFreeing = TFreedBy::kNothing;
fs::path theTemporary;
int theHandedOver = -1;
// Where not 0, a writer that holds until an end ends its child with this
// status instead: no end is coming to end it.
int theHoldEndsTheChildWith = 0;
// Set in a child once its end has come: a writer that holds there waits for
// the end's _exit, which this child then makes.
bool theEndExitsWhereAWriterHolds = false;

[[noreturn]] void AnotherWriterTakesTheNameAndTheEndComes() {
  theFreeing = TFreedBy::kNothing;
  std::ofstream(theTemporary) << "another writer's";
  platform::RemoveUnfinishedFiles();
  std::_Exit(0);
}

// Begins replacing `target` in a child and writes "new": the stream, or
// the child ends with status 1 where the temporary is not `temporary`.
std::FILE* BeginReplacing(platform::TReplacingFile& replacing, const fs::path& target, const fs::path& temporary) {
  int error = 0;
  platform::TReplaceStep step{};
  std::FILE* stream = replacing.Create(target.string(), 0600, error, step);
  if (stream == nullptr || replacing.TemporaryPath() != temporary || std::fputs("new", stream) < 0) std::_Exit(1);
  return stream;
}

std::string Text(const fs::path& path) {
  std::ifstream in(path);
  std::string text;
  std::getline(in, text);
  return text;
}

}  // namespace

// The C library offers no other place to act right after these calls.
extern "C" int unlinkat(int directory, const char* name, int flags) noexcept {
  const int result = static_cast<int>(::syscall(SYS_unlinkat, directory, name, flags));
  if (result == 0 && theFreeing == TFreedBy::kRemoval && theTemporary.filename() == name)
    AnotherWriterTakesTheNameAndTheEndComes();
  return result;
}

// The cleaner of another replacement of the same target opens the new
// temporary before its writer locks it, and removes it.
extern "C" int flock(int fd, int operation) noexcept {
  if (theFreeing != TFreedBy::kCleaner) return static_cast<int>(::syscall(SYS_flock, fd, operation));
  fs::remove(theTemporary);
  theHandedOver = fd;
  errno = EWOULDBLOCK;
  return -1;
}

extern "C" int close(int fd) {
  if (theFreeing == TFreedBy::kCleaner && fd == theHandedOver) AnotherWriterTakesTheNameAndTheEndComes();
  return static_cast<int>(::syscall(SYS_close, fd));
}

extern "C" int pause() {
  if (theEndExitsWhereAWriterHolds) std::_Exit(0);
  if (theHoldEndsTheChildWith != 0) std::_Exit(theHoldEndsTheChildWith);
  return static_cast<int>(::syscall(SYS_pause));
}

namespace {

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
          std::FILE* stream = BeginReplacing(replacing, target, temporary);
          platform::TReplaceStep step{};
          if (committed) {
            if (replacing.Commit(stream, step) != 0) std::_Exit(2);
            std::ofstream(temporary) << "another writer's";
          }
          platform::RemoveUnfinishedFiles();
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(fs::exists(temporary), committed);
    EXPECT_EQ(Text(target), committed ? "new" : "old");
  }
}

// A temporary is off the list before its name is free: another writer of
// the same target may take the name at once, and an end right then must
// leave that writer's file. The end frees a name too, when it removes a
// temporary: its writer, who may be about to put it in place or to give it
// up, never touches that name again but holds until the end's _exit.
TEST(UnfinishedFiles, AnEndLeavesTheFileOfAnotherWriterWhoTookTheTemporarysName) {
  GTEST_FLAG_SET(death_test_style, "fast");
  enum class TThen { kNothing, kCommit, kDiscard };
  struct TCase {
    const char* what;
    TFreedBy freedBy;
    TThen then;
    const char* target;
  };
  const TCase cases[] = {
      {"renamed over the target", TFreedBy::kRename, TThen::kCommit, "new"},
      {"removed, the write given up", TFreedBy::kRemoval, TThen::kDiscard, "old"},
      {"taken by a cleaner before it was locked", TFreedBy::kCleaner, TThen::kNothing, "old"},
      {"removed by the end, then committed", TFreedBy::kTheEnd, TThen::kCommit, "old"},
      {"removed by the end, then given up", TFreedBy::kTheEnd, TThen::kDiscard, "old"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TScratchDir scratch;
    const fs::path target = scratch / "config.ini";
    std::ofstream(target) << "old";
    EXPECT_EXIT(
        {
          theTemporary = scratch / ".config.ini.0.tmp";
          if (c.freedBy == TFreedBy::kCleaner) theFreeing = c.freedBy;
          platform::TReplacingFile replacing;
          std::FILE* stream = BeginReplacing(replacing, target, theTemporary);
          platform::TReplaceStep step{};
          theFreeing = c.freedBy;
          TRenameCalls::after = [](int result) {
            if (result == 0 && theFreeing == TFreedBy::kRename) AnotherWriterTakesTheNameAndTheEndComes();
          };
          if (c.freedBy == TFreedBy::kTheEnd) {
            platform::RemoveUnfinishedFiles();
            std::ofstream(theTemporary) << "another writer's";
            theEndExitsWhereAWriterHolds = true;
          }
          if (c.then == TThen::kCommit) replacing.Commit(stream, step);
          if (c.then == TThen::kDiscard) replacing.Discard(stream);
          std::_Exit(2);  // the name never went free, or the writer went on with it
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(Text(scratch / ".config.ini.0.tmp"), "another writer's");
    EXPECT_EQ(Text(target), c.target);
  }
}

// Each note holds every signal only for a moment and gives the thread back
// the mask it had before, however the notes of one thread follow each
// other, and no note holds a thread that no end is coming for.
TEST(UnfinishedFiles, NotesGiveTheThreadItsSignalMaskBack) {
  GTEST_FLAG_SET(death_test_style, "fast");
  enum : int { kHeldForever = 4, kMaskChanged = 5 };
  using TNotes = platform::TUnfinishedFile[2];
  struct TCase {
    const char* what;
    void (*steps)(TNotes& notes, int directory);
  };
  const TCase cases[] = {
      {"one note, created, freed, forgotten",
       [](TNotes& notes, int directory) {
         notes[0].Reserve(directory, "a");
         notes[0].Created();
         notes[0].Freeing();
         notes[0].Forget();
       }},
      {"a file freed before it was noted as created",
       [](TNotes& notes, int directory) {
         notes[0].Reserve(directory, "a");
         notes[0].Freeing();
         notes[0].Forget();
       }},
      {"two notes reserved, created in the order they were reserved",
       [](TNotes& notes, int directory) {
         notes[0].Reserve(directory, "a");
         notes[1].Reserve(directory, "b");
         notes[0].Created();
         notes[1].Created();
       }},
      {"one note freeing while another is reserved, forgotten in the order they began",
       [](TNotes& notes, int directory) {
         notes[0].Reserve(directory, "a");
         notes[0].Created();
         notes[0].Freeing();
         notes[1].Reserve(directory, "b");
         notes[0].Forget();
         notes[1].Forget();
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TScratchDir scratch;
    EXPECT_EXIT(
        {
          theHoldEndsTheChildWith = kHeldForever;
          const int directory = ::open(scratch.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
          sigset_t before;
          sigset_t after;
          pthread_sigmask(SIG_SETMASK, nullptr, &before);
          TNotes notes;
          c.steps(notes, directory);
          pthread_sigmask(SIG_SETMASK, nullptr, &after);
          std::_Exit(sigismember(&after, SIGTERM) == sigismember(&before, SIGTERM) ? 0 : kMaskChanged);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

// A note that found no slot (a name longer than a name may be, or a table
// full of other notes) cannot have its file removed by an end, but an end
// still waits while its name is being freed (here from another thread,
// which gets room to begin first), and a writer that begins to free it once
// the end is past its wait holds until the end's _exit instead.
TEST(UnfinishedFiles, AnEndWaitsWhileTheNameOfANoteWithoutASlotIsFreed) {
  GTEST_FLAG_SET(death_test_style, "fast");
  enum : int { kNotWaitedFor = 5, kFreedAfterTheEnd = 6 };
  constexpr int kTableSize = 16;
  for (const bool fullTable : {true, false})
  for (const bool endFirst : {false, true}) {
    SCOPED_TRACE(testing::Message() << (fullTable ? "a full table" : "a name too long")
                                    << (endFirst ? ", freed once the end is past" : ", the end comes as it is freed"));
    const TScratchDir scratch;
    EXPECT_EXIT(
        {
          const int directory = ::open(scratch.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
          platform::TUnfinishedFile others[kTableSize];
          if (fullTable)
            for (int other = 0; other < kTableSize; ++other) {
              others[other].Reserve(directory, "other" + std::to_string(other));
              others[other].Created();
            }
          platform::TUnfinishedFile note;
          note.Reserve(directory, fullTable ? std::string("file") : std::string(300, 'n'));
          note.Created();
          if (endFirst) {
            platform::RemoveUnfinishedFiles();
            theEndExitsWhereAWriterHolds = true;
            note.Freeing();
            std::_Exit(kFreedAfterTheEnd);
          }
          static std::atomic<bool> freed{false};
          note.Freeing();
          std::thread([] {
            platform::RemoveUnfinishedFiles();
            std::_Exit(freed.load() ? 0 : kNotWaitedFor);
          }).detach();
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          freed.store(true);
          note.Forget();
          for (;;) ::pause();
        },
        ::testing::ExitedWithCode(0), "");
  }
}

// A child of a plain fork (a library's helper process) has a copy of the
// caller's table of unfinished files as it was at the fork, and of the
// handler that runs the end on a request (a Ctrl-C to the process group
// reaches it too). The caller goes on: its temporary is put in place, and
// another save of the same target takes the name again. The end in the
// child removes what the child noted itself, and never what the caller
// noted: that name may be another writer's by then.
TEST(UnfinishedFiles, TheEndInAForkedChildRemovesOnlyWhatTheChildNoted) {
  const TScratchDir scratch;
  const fs::path target = scratch / "config.ini", childsTarget = scratch / "helper.ini";
  std::ofstream(target) << "old";
  const fs::path temporary = scratch / ".config.ini.0.tmp", childsTemporary = scratch / ".helper.ini.0.tmp";
  platform::TReplacingFile first;
  std::FILE* firstStream = BeginReplacing(first, target, temporary);

  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    platform::TReplacingFile own;
    BeginReplacing(own, childsTarget, childsTemporary);
    char byte = 0;
    if (::write(ready[1], "r", 1) != 1 || ::read(go[0], &byte, 1) != 1) std::_Exit(3);
    platform::RemoveUnfinishedFiles();
    std::_Exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  platform::TReplaceStep step{};
  ASSERT_EQ(first.Commit(firstStream, step), 0);
  platform::TReplacingFile second;
  std::FILE* secondStream = BeginReplacing(second, target, temporary);
  std::fputs(" again", secondStream);

  ASSERT_EQ(::write(go[1], "g", 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (const int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
  EXPECT_FALSE(fs::exists(childsTemporary)) << "the child's end left the child's own temporary";
  EXPECT_TRUE(fs::exists(temporary)) << "the child's end removed the caller's temporary";
  EXPECT_EQ(second.Commit(secondStream, step), 0);
  EXPECT_EQ(Text(target), "new again");
}

}  // namespace
