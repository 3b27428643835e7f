// TFile's replacing writes: where the new file goes for every shape of
// target name, and the temporaries that saves ended on the way left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "baselib/file.h"
#include "testsupport/access_list.h"
#include "testsupport/directory_tree.h"
#include "testsupport/failing_calls_definitions.h"
#include "testsupport/file_size_limit.h"
#include "testsupport/log_capture.h"
#include "testsupport/scratch_dir.h"

namespace {

void WriteText(const std::filesystem::path& path, const std::string& text) {
  WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// Runs with `directory` as the working directory, so that a test can give
// names as a user types them; the old one comes back at the end.
class TWorkingDirectory {
 public:
  explicit TWorkingDirectory(const std::filesystem::path& directory) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(directory);
  }
  ~TWorkingDirectory() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

unsigned CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// The bytes end up where open() of the name would put them, and nothing else
// below the directory changes: "sub/.." after a linked directory is where the
// kernel goes, not where the text seems to point; a link as the target is
// followed (also a dangling one, which open(O_CREAT) would create) and
// stays; an existing file keeps its permission. A name that open() could
// not write as a file leaves everything as it was.
TEST(FileReplacing, TheBytesGoWhereTheNameLeadsAndNothingElseChanges) {
  const unsigned newFile = 0666 & ~CurrentUmask();
  struct Row {
    const char* target;   // as typed in the scratch directory
    const char* written;  // where the bytes land; null: refused
    unsigned mode;        // the permission of the written file
  };
  const std::vector<Row> rows = {
      {"plain", "plain", 0640},
      {"./plain", "plain", 0640},
      {"private", "private", 0600},
      {"fresh", "fresh", newFile},
      {"a/sub/../t", "b/t", 0644},       // sub links to ../b/deep
      {"link", "b/t", 0644},             // link -> b/t
      {"a/up", "plain", 0640},           // a/up -> ../plain, read from a/
      {"chain", "b/t", 0644},            // chain -> link -> b/t
      {"dangling", "b/new", newFile},    // dangling -> b/new
      {"a/", nullptr, 0},
      {"missing/", nullptr, 0},
      {"a/sub/..", nullptr, 0},
      {"a", nullptr, 0},                 // a directory
      {"loop", nullptr, 0},              // loop -> loop
      {"slashed", nullptr, 0},           // slashed -> b/
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.target);
    const TScratchDir dir;
    std::filesystem::create_directories(dir / "a");
    std::filesystem::create_directories(dir / "b" / "deep");
    std::filesystem::create_directory_symlink("../b/deep", dir / "a" / "sub");
    for (const char* name : {"plain", "private", "a/t", "b/t"}) WriteText(dir / name, std::string("old ") + name);
    ::chmod((dir / "plain").c_str(), 0640);
    ::chmod((dir / "private").c_str(), 0600);
    ::chmod((dir / "b/t").c_str(), 0644);
    std::filesystem::create_symlink("b/t", dir / "link");
    std::filesystem::create_symlink("../plain", dir / "a" / "up");
    std::filesystem::create_symlink("link", dir / "chain");
    std::filesystem::create_symlink("b/new", dir / "dangling");
    std::filesystem::create_symlink("loop", dir / "loop");
    std::filesystem::create_symlink("b/", dir / "slashed");
    auto expected = DirectoryTree(dir.Path());
    if (row.written) expected[row.written] = FileTreeEntry(row.mode, "new bytes");

    bool opened = false, committed = false;
    TLogCapture log;
    {
      const TWorkingDirectory inside(dir.Path());
      TFile out;
      opened = out.OpenReplacing(row.target, 0666);
      committed = opened && out.Write("new bytes", 9) == 9 && out.Commit();
    }
    EXPECT_EQ(opened, row.written != nullptr);
    EXPECT_EQ(committed, row.written != nullptr);
    if (!row.written) {
      EXPECT_TRUE(log.HasError(std::string("\"") + row.target + "\"")) << "the refusal names the target as given";
    }
    EXPECT_EQ(DirectoryTree(dir.Path()), expected);
  }
}

// Temporaries of the naming rule that no writer holds were left by saves
// that ended on the way (a crash, a power cut): the next replacement of the
// same target removes them. One that a writer holds stays, whether another
// process writes it or this one (a second replacement of the same file that
// is open at the same time); so do other targets' temporaries and names
// outside the rule.
TEST(FileReplacing, AbandonedTemporariesGoAtTheNextReplacementOfTheirTarget) {
  const TScratchDir dir;
  const auto target = dir / "save.dat";
  WriteText(target, "old");
  const std::vector<std::string> kept = {".other.dat.0.tmp", ".save.dat.1.tmp", ".save.dat.x.tmp", "save.dat.tmp"};
  for (const std::string& name : kept) WriteText(dir / name, "kept");
  for (const char* name : {".save.dat.0.tmp", ".save.dat.7.tmp"}) WriteText(dir / name, "abandoned");
  // Held as a writer holds it: its own open file description, locked.
  const int held = ::open((dir / ".save.dat.1.tmp").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

  TFile first, second;
  ASSERT_TRUE(first.OpenReplacing(target, 0666));
  ASSERT_TRUE(second.OpenReplacing(target, 0666));
  EXPECT_NE(first.GetPath(), second.GetPath());
  EXPECT_EQ(first.Write("first", 5), 5);
  EXPECT_EQ(second.Write("second", 6), 6);
  EXPECT_TRUE(first.Commit());
  EXPECT_TRUE(second.Commit());
  ::close(held);

  EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'s', 'e', 'c', 'o', 'n', 'd'}));
  std::vector<std::string> names = kept;
  names.push_back("save.dat");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(DirectoryNames(dir.Path()), names);
}

// A replacement refused at a step that gives the new file what the old one
// had says which step, and names the file and the reason; the old file
// stays.
TEST(FileReplacing, ARefusedStepOfTheOldFilesAccessIsNamed) {
  struct Row {
    const char* call;  // fails as a file system that refuses it would
    int error;
    bool withAcl;  // the old file has an access ACL
    const char* words;
  };
  const Row rows[] = {
      {"fgetxattr", EIO, false, "Cannot keep the access ACL of"},
      {"fchown", EIO, false, "Cannot keep the owner, group and permission of"},
      {"fchmod", EROFS, false, "Cannot keep the owner, group and permission of"},
      {"fremovexattr", EPERM, false, "Cannot keep the access ACL of"},
      {"fsetxattr", ENOSPC, true, "Cannot keep the access ACL of"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.call);
    const TScratchDir dir;
    const auto target = dir / "save.dat";
    WriteText(target, "old");
    if (row.withAcl && !FileSystemKeepsAcls(dir.Path())) continue;
    if (row.withAcl) {
      ASSERT_EQ(SetAcl(target, kAccessAclAttribute,
                       {{ACL_USER_OBJ, 6}, {ACL_USER, 4, 4321}, {ACL_GROUP_OBJ, 4}, {ACL_MASK, 4}, {ACL_OTHER, 0}}),
                0);
    }
    TLogCapture log;
    bool committed = false;
    {
      const TFailingCall failing(row.call, row.error);
      TFile out;
      committed = out.OpenReplacing(target, 0666) && out.Write("new", 3) == 3 && out.Commit();
    }
    EXPECT_FALSE(committed);
    const std::string message =
        std::string(row.words) + " \"" + target.string() + "\": " + std::strerror(row.error);
    EXPECT_TRUE(log.HasError(message)) << message;
    EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(DirectoryNames(dir.Path()), std::vector<std::string>{"save.dat"});
  }
}

}  // namespace
