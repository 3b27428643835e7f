// The temporaries: their naming rule for names of every length, the
// cleanup of abandoned ones (another user's stay), and names of the rule
// that another user took.
#include "platform/replacingFile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "baselib/utf8decode.h"
#include "testsupport/directory_tree.h"
#include "testsupport/file_size_limit.h"
#include "testsupport/file_calls.h"
#include "testsupport/rename_calls.h"
#include "replacingSupport.h"

namespace {

// Every name a directory entry can hold can be replaced: where the
// temporaries' rule would not fit, a shorter form of the name is used, and
// the cleanup takes such a temporary for its own target only, not for
// another long name that starts the same.
TEST(ReplacingFile, LongNamesGetTemporariesThatFitAndOnlyTheirOwnAreCleanedUp) {
  for (const size_t length : {240, 241, 245, 246, 248, 249, NAME_MAX}) {
    SCOPED_TRACE(testing::Message() << length << " bytes");
    const TScratchDir dir;
    const std::string start(length - 1, 'n');
    const std::filesystem::path target = dir / (start + "a"), other = dir / (start + "b");
    // The temporary each would get, then left as a save that ended on the
    // way leaves it.
    std::vector<std::filesystem::path> abandoned;
    for (const auto& name : {target, other}) {
      platform::TReplacingFile replacement;
      int error = 0;
      platform::TReplaceStep step = platform::TReplaceStep::kWrite;
      std::FILE* stream = replacement.Create(name.string(), 0666, error, step);
      ASSERT_NE(stream, nullptr) << std::strerror(error);
      abandoned.push_back(replacement.TemporaryPath());
      replacement.Discard(stream);
      std::ofstream(abandoned.back()) << "abandoned";
    }
    std::ofstream(target) << "old";

    EXPECT_EQ(ReplaceWith(target.string(), "new"), 0);
    EXPECT_EQ(Text(target), "new");
    EXPECT_FALSE(std::filesystem::exists(abandoned[0])) << "its own abandoned temporary stays";
    EXPECT_TRUE(std::filesystem::exists(abandoned[1])) << "another name's temporary was removed";
  }
}

// A long name is cut between characters, since file systems that take only
// names of valid UTF-8 would refuse a temporary that ends in part of one:
// names of characters of two to four bytes, shifted so that each byte of a
// character falls at the cut in turn.
TEST(ReplacingFile, ALongNameIsCutBetweenCharacters) {
  for (const std::string character : {"\u00e9", "\u20ac", "\U0001d11e"}) {
    for (size_t shift = 0; shift < character.size(); ++shift) {
      SCOPED_TRACE(testing::Message() << character << " after " << shift << " bytes");
      const TScratchDir dir;
      std::string name(shift, 'a');
      while (name.size() + character.size() <= NAME_MAX) name += character;
      const std::string temporary = AbandonedTemporaryOf(dir / name).filename().string();
      EXPECT_LE(temporary.size(), size_t{NAME_MAX});
      EXPECT_TRUE(IsValidUtf8(temporary)) << temporary;
      std::ofstream(dir / name) << "old";
      EXPECT_EQ(ReplaceWith((dir / name).string(), "new"), 0);
      EXPECT_EQ(DirectoryNames(dir.Path()), std::vector<std::string>{name}) << "its abandoned temporary stays";
    }
  }
}

// Temporaries that earlier forms of the naming rule left behind go too: the
// whole name, used for names of up to 245 bytes while numbers had at most
// four digits, and for as long as a temporary with a one-digit number fit
// (up to 248 bytes) before that; a longer name cut at 228 bytes, between
// characters and, earlier, whatever character that split. Another target's
// temporaries stay.
TEST(ReplacingFile, TemporariesOfEarlierNamingRulesAreCleanedUp) {
  const std::string split = std::string(227, 'a') + "\u00e9" + std::string(20, 'b');
  struct Row {
    std::string name;
    size_t cut;  // where the earlier temporary cuts the name; 0 for none
  };
  const Row rows[] = {
      {std::string(241, 'n'), 0}, {std::string(245, 'n'), 0}, {std::string(246, 'n'), 0},
      {std::string(248, 'n'), 0}, {split, 227},                {split, 228},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.name.size() << " bytes, cut at " << row.cut);
    const TScratchDir dir;
    const std::string other = row.name.substr(0, row.name.size() - 1) + "c";
    std::vector<std::string> earlier;
    for (const std::string& name : {row.name, other}) {
      if (row.cut == 0) {
        earlier.push_back("." + name + ".3.tmp");
      } else {
        // The same hash and number after the earlier cut.
        const std::string now = AbandonedTemporaryOf(dir / name).filename().string();
        std::filesystem::remove(dir / now);
        earlier.push_back("." + name.substr(0, row.cut) + now.substr(now.find('~')));
      }
      std::ofstream(dir / earlier.back()) << "abandoned";
    }
    std::ofstream(dir / row.name) << "old";
    EXPECT_EQ(ReplaceWith((dir / row.name).string(), "new"), 0);
    EXPECT_EQ(Text(dir / row.name), "new");
    EXPECT_FALSE(std::filesystem::exists(dir / earlier[0])) << "its own earlier temporary stays";
    EXPECT_TRUE(std::filesystem::exists(dir / earlier[1])) << "another name's earlier temporary was removed";
  }
}

// In a sticky directory that the world or its group may write the cleanup
// removes the abandoned temporaries of the caller and of the directory's
// owner only: a file of
// another user there that is named like one is that user's, whatever its
// name, and root would remove it. Elsewhere every abandoned one goes.
TEST(ReplacingFile, TheCleanupLeavesOtherUsersFilesInASharedDirectory) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << "needs root to own files of several users";
  constexpr uid_t root = kRootUid, nobody = kNobodyUid, third = 4008;
  struct Row {
    mode_t directoryMode;
    uid_t directoryOwner, temporaryOwner;
    bool removed;
  };
  const Row rows[] = {
      {01777, root, root, true},    {01777, root, nobody, false}, {01777, nobody, nobody, true},
      {01777, nobody, third, false}, {00777, root, nobody, true},  {01755, root, nobody, true},
      {01770, root, nobody, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "directory " << std::oct << row.directoryMode << std::dec << " of "
                                    << row.directoryOwner << ", temporary of " << row.temporaryOwner);
    const TScratchDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const auto shared = dir / "shared";
    std::filesystem::create_directory(shared);
    ASSERT_EQ(::chown(shared.c_str(), row.directoryOwner, GroupOf(row.directoryOwner)), 0);
    ASSERT_EQ(::chmod(shared.c_str(), row.directoryMode), 0);
    MakeFile(shared / "target", "old", root, root, 0644);
    MakeFile(shared / ".target.3.tmp", "abandoned", row.temporaryOwner, GroupOf(row.temporaryOwner), 0600);

    EXPECT_EQ(ReplaceWith((shared / "target").string(), "new"), 0);
    EXPECT_EQ(Text(shared / "target"), "new");
    EXPECT_EQ(std::filesystem::exists(shared / ".target.3.tmp"), !row.removed);
  }
}

// A save's temporaries are never another save's to remove: one that begins
// right after this save's new file took the name, while the file replaced
// waits at a temporary name to be kept or removed, cleans up abandoned
// temporaries and makes its own, and neither loses its file to the other.
// So too where the file replaced left its temporary name right before the
// backup takes its own (the directory's owner removed it, or root's
// cleanup, which opens a file that the caller may not read and so could
// not lock), with an earlier backup there or none: the other save's
// temporary may take that very name, and stays its own.
TEST(ReplacingFile, ASaveRemovesNoTemporaryOfAnotherSaveUnderWay) {
  for (const bool exchange : {true, false})
  for (const bool backup : {false, true})
  for (const bool replacedRemoved : {false, true})
  for (const bool earlier : {false, true}) {
    if ((replacedRemoved || earlier) && !backup) continue;  // the file replaced waits for no one
    SCOPED_TRACE(testing::Message() << (backup ? "with a backup" : "without a backup")
                                    << (exchange ? "" : ", names cannot be exchanged")
                                    << (replacedRemoved ? ", the file replaced removed from its temporary name" : "")
                                    << (earlier ? ", an earlier backup there" : ""));
    const TScratchDir dir;
    const auto file = dir / "file";
    std::ofstream(file) << "old";
    if (earlier) std::ofstream(dir / "file.bak") << "earlier";
    platform::TReplacingFile other;
    int error = 0;
    platform::TReplaceStep step = platform::TReplaceStep::kWrite;
    std::FILE* othersStream = nullptr;
    std::string renamedTo;
    TRenameCalls::before = [&](const char* to) {
      renamedTo = to;
      if (othersStream != nullptr || !replacedRemoved || renamedTo != "file.bak") return;
      for (const std::string& name : DirectoryNames(dir.Path()))
        if (name != "file" && Text(dir / name) == "old") std::filesystem::remove(dir / name);
      othersStream = other.Create(file.string(), 0666, error, step);
    };
    TRenameCalls::after = [&](int result) {
      if (othersStream != nullptr || replacedRemoved || result != 0 || renamedTo != "file") return;
      othersStream = other.Create(file.string(), 0666, error, step);
    };
    if (!exchange) TRenameCalls::exchangeRefusal = EINVAL;
    const int answer = ReplaceWith(file.string(), "this save's", backup);
    TRenameCalls::before = nullptr;
    TRenameCalls::after = nullptr;
    ASSERT_NE(othersStream, nullptr) << std::strerror(error);
    std::fputs("the other save's", othersStream);
    EXPECT_EQ(other.Commit(othersStream, step), 0) << "the other save lost its temporary";
    TRenameCalls::exchangeRefusal = 0;
    EXPECT_EQ(answer, replacedRemoved ? ENOENT : 0) << std::strerror(answer);
    EXPECT_EQ(Text(file), "the other save's");
    if (backup) {
      EXPECT_EQ(Text(dir / "file.bak"), replacedRemoved ? earlier ? "earlier" : "" : "old");
    }
    EXPECT_EQ(DirectoryNames(dir.Path()).size(), backup && (!replacedRemoved || earlier) ? 2u : 1u);
  }
}

// A temporary is written unlocked only on a file system that refuses every
// lock (NFS or CIFS without a lock manager, a kernel without file locking),
// where no cleaner can lock it either; there a backup's copy is too. A lock
// refused where locks are kept (the kernel without room for its record)
// refuses the save: another save's cleanup would remove the unlocked
// temporary and make its own at that name, which this save would then put
// in the target's place.
TEST(ReplacingFile, ATemporaryIsWrittenUnlockedOnlyWhereTheFileSystemKeepsNoLocks) {
  struct Row {
    const char* what;
    int refusal;
    bool everyLock;    // else only the first, the save's own temporary's
    bool exchange;     // else names cannot be exchanged, as on NFS
    int createAnswer;  // 0 where the save goes on
  };
  const Row rows[] = {
      {"the kernel has no room for the temporary's lock", ENOMEM, false, true, ENOMEM},
      {"no lock manager", ENOLCK, true, false, 0},
      {"a kernel without file locking", ENOSYS, true, true, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const TScratchDir dir;
    const auto file = dir / "file";
    std::ofstream(file) << "old";
    int locks = 0;
    TFileCalls::beforeFlock = [&](int, int) { return row.everyLock || locks++ == 0 ? row.refusal : 0; };
    if (!row.exchange) TRenameCalls::exchangeRefusal = EINVAL;
    platform::TReplacingFile replacement, other;
    int error = 0;
    platform::TReplaceStep step = platform::TReplaceStep::kWrite;
    std::FILE* stream = replacement.Create(file.string(), 0666, error, step);
    EXPECT_EQ(stream == nullptr ? error : 0, row.createAnswer) << std::strerror(error);
    int committed = error;
    if (stream != nullptr) {
      replacement.KeepBackup();
      std::fputs("new", stream);
      // Another save of the target begins meanwhile: it cleans up and
      // makes its own temporary.
      int othersError = 0;
      std::FILE* othersStream = other.Create(file.string(), 0666, othersError, step);
      EXPECT_NE(othersStream, nullptr) << std::strerror(othersError);
      committed = replacement.Commit(stream, step);
      other.Discard(othersStream);
    }
    TFileCalls::beforeFlock = nullptr;
    TRenameCalls::exchangeRefusal = 0;
    if (committed != 0) {
      EXPECT_EQ(Text(file), "old") << "a failed save changed the name";
      EXPECT_EQ(DirectoryNames(dir.Path()), std::vector<std::string>{"file"});
      continue;
    }
    EXPECT_EQ(Text(file), "new") << "another save's temporary took the name";
    EXPECT_EQ(Text(dir / "file.bak"), "old");
    EXPECT_EQ(DirectoryNames(dir.Path()), (std::vector<std::string>{"file", "file.bak"}));
  }
}

// Another user who took every name of the rule that a save would try in
// turn, in a sticky world-writable directory, keeps no one from saving
// there: past a few taken numbers the temporary's number is random, also
// where the system call for random numbers fails. Such a temporary,
// abandoned, goes at the next replacement like any other.
TEST(ReplacingFile, NamesThatAnotherUserTookDoNotBlockASave) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << "needs root to own files of several users and to run as each";
  constexpr unsigned kNamesTaken = 10000;
  struct Row {
    uid_t caller, planter;
    bool randomNumbersFromTheCall;
  };
  const Row rows[] = {{kRootUid, kNobodyUid, true}, {kNobodyUid, 4008, true}, {kNobodyUid, 4008, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "caller " << row.caller << ", names taken by " << row.planter
                                    << (row.randomNumbersFromTheCall ? "" : ", the call for random numbers fails"));
    const TScratchDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const auto shared = dir / "shared";
    std::filesystem::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const auto target = shared / "target";
    MakeFile(target, "old", row.caller, GroupOf(row.caller), 0644);
    ASSERT_EQ(RunAsUser(row.planter, GroupOf(row.planter),
                        [&] {
                          for (unsigned number = 0; number < kNamesTaken; ++number) {
                            const auto name = shared / (".target." + std::to_string(number) + ".tmp");
                            const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                            if (fd < 0) return 1;
                            ::close(fd);
                          }
                          return 0;
                        }),
              0);

    TFileCalls::noRandomNumbers = !row.randomNumbersFromTheCall;
    EXPECT_EQ(RunAsUser(row.caller, GroupOf(row.caller),
                        [&] {
                          const auto abandoned = AbandonedTemporaryOf(target);
                          if (abandoned.empty()) return 1;
                          if (ReplaceWith(target.string(), "new") != 0) return 2;
                          return std::filesystem::exists(abandoned) ? 3 : 0;
                        }),
              0);
    TFileCalls::noRandomNumbers = false;
    EXPECT_EQ(Text(target), "new");
    EXPECT_EQ(DirectoryNames(shared).size(), kNamesTaken + 1) << "a name another user took was removed";
  }
}

}  // namespace
