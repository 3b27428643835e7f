// kestool dump and convert end to end: a project converted between the game
// file, XML and KBIN forms dumps the same document, and failures answer the
// tool's exit codes with a message on standard error.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "kestool/kestool_run.h"
#include "testsupport/file_size_limit.h"
#include "testsupport/other_user.h"
#include "testsupport/scratch_dir.h"

namespace {

struct TToolResult {
  int exit = -1;
  std::string output;  // standard output and standard error, in that order
};

// The first line in which two documents differ, or empty when they agree;
// keeps a failure readable when the documents are long.
std::string FirstDifference(const std::string& a, const std::string& b) {
  size_t line = 1, start = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (a[i] != b[i]) {
      const auto lineOf = [start](const std::string& s) { return s.substr(start, s.find('\n', start) - start); };
      return "line " + std::to_string(line) + ": " + lineOf(a) + " | " + lineOf(b);
    }
    if (a[i] == '\n') ++line, start = i + 1;
  }
  return a.size() == b.size() ? "" : "one document ends at line " + std::to_string(line);
}

class ProjectCommandsTest : public ::testing::Test {
 protected:
  TToolResult Run(const std::vector<std::string>& args) {
    TToolRun run = RunKestool(args, dir);
    return {run.exit, run.out + run.err};
  }
  std::string P(const std::string& name) { return (dir / name).string(); }
  TScratchDir dir;
};

// A game project of its root and game object alone. The game object's stamp
// is 0, the value a KBIN read gives it; its rectangle is stored, because the
// cleared value (size -1) has no XML form that reads back the same.
const char kProject[] =
    "<?xml version=\"1.0\"?>\n<KestrovaneAdventure projectType=\"3\" revision=\"42\" version=\"171\">\n"
    "\t<Game name=\"\" id=\"1\" order=\"1\" lastModified=\"0\">\n"
    "\t\t<GameActionTextRect top=\"0\" left=\"0\" bottom=\"-1\" right=\"-1\"/>\n"
    "\t</Game>\n</KestrovaneAdventure>\n";

TEST_F(ProjectCommandsTest, ConvertedFormsDumpTheSameDocument) {
  const std::string text = kProject;
  WriteBytes(dir / "source.kpf", std::vector<uint8_t>(text.begin(), text.end()));
  ASSERT_EQ(Run({"pack", P("game.kes"), P("source.kpf") + "@0x12"}).exit, 0);
  const TToolResult original = Run({"dump", P("source.kpf")});
  ASSERT_EQ(original.exit, 0) << original.output;
  EXPECT_NE(original.output.find("projectType=\"3\" revision=\"42\" version=\"171\""), std::string::npos);

  struct Step {
    const char* from;
    const char* to;
  };
  const std::vector<Step> steps = {{"game.kes", "a.kpx"}, {"a.kpx", "b.kpf"}, {"b.kpf", "c.kpx"},
                                   {"source.kpf", "d.kpx"}, {"game.kes", "e.kpf"}};
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.from) + " -> " + step.to);
    const TToolResult converted = Run({"convert", P(step.from), P(step.to)});
    ASSERT_EQ(converted.exit, 0) << converted.output;
    EXPECT_EQ(Run({"dump", P(step.to)}).output, original.output);
  }
  EXPECT_EQ(Run({"dump", P("game.kes")}).output, original.output);
  const std::vector<uint8_t> head = ReadBytes(dir / "a.kpx");
  ASSERT_GE(head.size(), 4u);
  EXPECT_EQ(std::string(head.begin(), head.begin() + 4), "KBIN");
}

// A project converted through a linked directory, in either form, goes
// where the kernel resolves the name, and so does the backup of the file
// there: from a/, "sub/.." is b/, since a/sub leads to b/deep. The file that
// the text seems to name is left alone, with no backup made beside it.
TEST_F(ProjectCommandsTest, ConvertingThroughALinkedDirectoryWritesWhereTheNameLeads) {
  const std::string text = kProject;
  WriteBytes(dir / "source.kpf", std::vector<uint8_t>(text.begin(), text.end()));
  const TToolResult original = Run({"dump", P("source.kpf")});
  std::filesystem::create_directories(dir / "a");
  std::filesystem::create_directories(dir / "b" / "deep");
  std::filesystem::create_directory_symlink("../b/deep", dir / "a" / "sub");
  const std::vector<uint8_t> precious = {'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}, old = {'o', 'l', 'd'};
  for (const std::string name : {"x.kpx", "x.kpf"}) {
    SCOPED_TRACE(name);
    WriteBytes(dir / "a" / name, precious);
    WriteBytes(dir / "b" / name, old);
    const TToolRun run = RunKestool({"convert", "../source.kpf", "sub/../" + name}, dir, dir / "a");
    ASSERT_EQ(run.exit, 0) << run.err;
    EXPECT_EQ(ReadBytes(dir / "a" / name), precious);
    EXPECT_FALSE(std::filesystem::exists(dir / "a" / (name + ".bak")));
    EXPECT_EQ(ReadBytes(dir / "b" / (name + ".bak")), old);
    EXPECT_EQ(Run({"dump", P("b/" + name)}).output, original.output);
  }
}

// The backup of a converted project is made under the replacement's own
// guards, in either form, as root beside another user: never when the
// replacement is refused (another user's link in a shared directory: the
// root-only file it leads to gets no second name there), never over
// another user's file in a shared directory (it stays, a warning says why,
// and the project is written), and beside the file that the name leads to
// (a link in another user's directory leaves that user no copy of root's
// file).
TEST_F(ProjectCommandsTest, ABackupIsMadeOnlyWhereTheReplacementMayWrite) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << "needs root to plant files as another user and convert as root";
  const std::string text = kProject;
  WriteBytes(dir / "source.kpf", std::vector<uint8_t>(text.begin(), text.end()));
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  for (const char* directory : {"shared", "private", "nobodys"}) std::filesystem::create_directory(dir / directory);
  ASSERT_EQ(::chmod(P("shared").c_str(), 01777), 0);
  ASSERT_EQ(::chmod(P("private").c_str(), 0700), 0);
  ASSERT_EQ(::chown(P("nobodys").c_str(), kNobodyUid, kNoGroupGid), 0);
  const std::vector<uint8_t> secret = {'r', 'o', 'o', 't', ' ', 'o', 'n', 'l', 'y'}, mine = {'m', 'i', 'n', 'e'};
  const auto asNobody = [](const std::function<int()>& body) { return RunAsUser(kNobodyUid, kNoGroupGid, body); };
  for (const std::string form : {"kpf", "kpx"}) {
    SCOPED_TRACE(form);
    const std::string secretPath = P("private/secret." + form);
    WriteBytes(secretPath, secret);
    ASSERT_EQ(::chmod(secretPath.c_str(), 0600), 0);
    {
      SCOPED_TRACE("another user's link in a shared directory");
      const std::string out = P("shared/link." + form);
      ASSERT_EQ(asNobody([&] { return ::symlink(secretPath.c_str(), out.c_str()); }), 0);
      EXPECT_NE(Run({"convert", P("source.kpf"), out}).exit, 0);
      EXPECT_FALSE(std::filesystem::exists(out + ".bak"));
      struct stat status {};
      ASSERT_EQ(::stat(secretPath.c_str(), &status), 0);
      EXPECT_EQ(status.st_nlink, 1u) << "root's file got another name";
      EXPECT_EQ(ReadBytes(secretPath), secret);
    }
    {
      SCOPED_TRACE("another user's file at the backup's name in a shared directory");
      const std::string out = P("shared/own." + form);
      WriteBytes(out, {'o', 'l', 'd'});
      ASSERT_EQ(asNobody([&] {
                  WriteBytes(out + ".bak", {'m', 'i', 'n', 'e'});
                  return 0;
                }),
                0);
      const TToolResult converted = Run({"convert", P("source.kpf"), out});
      EXPECT_EQ(converted.exit, 0) << converted.output;
      EXPECT_NE(converted.output.find("No backup of"), std::string::npos) << converted.output;
      EXPECT_EQ(ReadBytes(out + ".bak"), mine);
      struct stat status {};
      ASSERT_EQ(::stat((out + ".bak").c_str(), &status), 0);
      EXPECT_EQ(status.st_uid, kNobodyUid);
      EXPECT_NE(ReadBytes(out), (std::vector<uint8_t>{'o', 'l', 'd'}));
    }
    {
      SCOPED_TRACE("a link in another user's directory");
      const std::string out = P("nobodys/link." + form);
      ASSERT_EQ(asNobody([&] { return ::symlink(secretPath.c_str(), out.c_str()); }), 0);
      const TToolResult converted = Run({"convert", P("source.kpf"), out});
      EXPECT_EQ(converted.exit, 0) << converted.output;
      EXPECT_FALSE(std::filesystem::exists(out + ".bak")) << "a copy of root's file in another user's directory";
      EXPECT_EQ(ReadBytes(secretPath + ".bak"), secret);
    }
  }
}

// The test game built from the repository's sources: every conversion
// chain between its game file, XML and KBIN dumps the document that the
// game file dumps, and that dump reads back as itself.
TEST_F(ProjectCommandsTest, TestGameConvertsBetweenEveryFormAlike) {
  const std::string game = std::string(KS_BUILD_DIR) + "/tests/testgame/testgame.kes";
  const TToolResult original = Run({"dump", game});
  ASSERT_EQ(original.exit, 0) << original.output;
  ASSERT_NE(original.output.find("Great Hall"), std::string::npos);
  WriteBytes(dir / "dumped.kpf", std::vector<uint8_t>(original.output.begin(), original.output.end()));

  struct Step {
    std::string from;
    const char* to;
  };
  const std::vector<Step> steps = {{game, "a.kpx"},          {P("a.kpx"), "b.kpf"}, {P("b.kpf"), "c.kpx"},
                                   {P("c.kpx"), "d.kpf"},    {game, "e.kpf"},       {P("e.kpf"), "f.kpx"},
                                   {P("dumped.kpf"), "g.kpx"}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.from + " -> " + step.to);
    const TToolResult converted = Run({"convert", step.from, P(step.to)});
    ASSERT_EQ(converted.exit, 0) << converted.output;
    EXPECT_EQ(FirstDifference(Run({"dump", P(step.to)}).output, original.output), "");
  }
  EXPECT_EQ(FirstDifference(Run({"dump", P("dumped.kpf")}).output, original.output), "");
}

TEST_F(ProjectCommandsTest, FailuresAnswerTheToolsExitCodes) {
  const std::string text = kProject;
  WriteBytes(dir / "source.kpf", std::vector<uint8_t>(text.begin(), text.end()));
  ASSERT_EQ(Run({"pack", P("game.kes"), P("source.kpf") + "@0x12"}).exit, 0);
  const std::string unknown = "<KestrovaneAdventure version=\"171\"><Nowhere tableId=\"0\"/></KestrovaneAdventure>";
  WriteBytes(dir / "unknown.kpf", std::vector<uint8_t>(unknown.begin(), unknown.end()));
  const std::string savegame = "<SaveGame version=\"171\"/>";
  WriteBytes(dir / "savegame.kpf", std::vector<uint8_t>(savegame.begin(), savegame.end()));
  struct Case {
    std::vector<std::string> args;
    int exit;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"dump"}, 2, "dump takes one FILE"},
      {{"dump", P("source.kpf"), P("extra")}, 2, "dump takes one FILE"},
      {{"convert", P("source.kpf")}, 2, "convert takes IN and OUT"},
      {{"dump", P("missing.kpf")}, 1, "cannot be loaded as a project"},
      {{"dump", P("savegame.kpf")}, 1, "Expected tag KestrovaneAdventure but found SaveGame"},
      {{"dump", P("game.kes"), "--password", "wrong"}, 1, "cannot be loaded as a project"},
      {{"convert", P("source.kpf"), P("no-such-dir/out.kpx")}, 1, "cannot be written"},
  };
  for (const Case& c : cases) {
    const TToolResult result = Run(c.args);
    EXPECT_EQ(result.exit, c.exit) << c.args[0] << " " << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
  }
  // A project loads as the player loads it: an element it does not know is
  // reported and passed over.
  const TToolResult newer = Run({"dump", P("unknown.kpf")});
  EXPECT_EQ(newer.exit, 0) << newer.output;
  EXPECT_NE(newer.output.find("Found unknown tag: Nowhere."), std::string::npos) << newer.output;
}

// Where names cannot be exchanged and there are no hard links (exFAT, many
// FUSE mounts), the backup of the project replaced is a copy, made before
// the rename. One that cannot be written whole (under a file size limit,
// on a full disk) fails the conversion, as a new project that cannot be
// written whole does where names are exchanged: kestool says so in one
// line that names OUT and the reason and answers 1, and OUT keeps the
// project it held, with neither a backup nor a temporary beside it. The
// tool starts with the file size limit's signal at its default action, as
// a shell starts it: a write past the limit must fail, not end the tool.
TEST_F(ProjectCommandsTest, AProjectOrBackupThatCannotBeWrittenFailsTheConversionAndKeepsOut) {
  // A long name makes the new project larger than the smaller limit.
  std::string text = kProject;
  text.replace(text.find("name=\"\""), 7, "name=\"" + std::string(3000, 'n') + "\"");
  WriteBytes(dir / "source.kpf", std::vector<uint8_t>(text.begin(), text.end()));
  struct Row {
    const char* what;
    uint64_t sizeLimit;
    const char* tmpfsOptions;  // a small tmpfs of its own at the output's folder, where not null
    size_t oldSize;
    int error;
    bool namesExchanged;  // where false, the file system can neither exchange names nor make links
  };
  constexpr uint64_t kNoLimit = uint64_t{1} << 40;
  const Row rows[] = {
      {"a file size limit of 40 KB", 40 * 1024, nullptr, 70 * 1024, EFBIG, false},
      {"a file size limit of 512 bytes, which cuts the new project", 512, nullptr, 1024, EFBIG, true},
      {"a tmpfs of 200 KB", kNoLimit, "size=200k", 120 * 1024, ENOSPC, false},
  };
  const std::string preload = std::string("LD_PRELOAD=") + NO_EXCHANGE_NO_LINKS_LIBRARY;
  for (const std::string form : {"kpx", "kpf"})
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what + (", out." + form));
    if (row.tmpfsOptions != nullptr && !CanActAsOtherUsers()) continue;  // a mount needs root
    const auto folder = dir / ("out-" + form + "-" + std::to_string(row.oldSize));
    std::filesystem::create_directory(folder);
    const auto out = folder / ("out." + form);
    const std::vector<uint8_t> old = TestBytes(row.oldSize, 4);
    // Past the limit, which holds in the child alone.
    WriteBytes(out, old);
    const std::string report = RunWithFileSizeLimit(row.sizeLimit, [&]() -> std::string {
      // The mount goes with the child's namespace.
      if (row.tmpfsOptions != nullptr) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("none", folder.c_str(), "tmpfs", 0, row.tmpfsOptions) != 0)
          return std::string("no tmpfs of its own: ") + std::strerror(errno);
        WriteBytes(out, old);
      }
      const std::vector<std::string> before = DirectoryNames(folder);
      std::signal(SIGXFSZ, SIG_DFL);
      const TToolRun run = RunKestool({"convert", P("source.kpf"), out.string()}, dir, {},
                                      row.namesExchanged ? std::vector<std::string>{} : std::vector{preload});
      std::string wrong;
      if (run.exit != 1) wrong += "exit " + std::to_string(run.exit) + "; ";
      size_t told = 0;
      for (size_t start = 0, end; (end = run.err.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = run.err.substr(start, end - start);
        const bool namesTheFile = line.find(out.string()) != std::string::npos;
        told += namesTheFile && line.find(std::strerror(row.error)) != std::string::npos;
      }
      if (told != 1) wrong += std::to_string(told) + " lines name the file and the reason; ";
      if (ReadBytes(out) != old) wrong += "the project replaced is lost; ";
      if (DirectoryNames(folder) != before) wrong += "the folder changed; ";
      return wrong.empty() ? "" : wrong + "kestool said: " + run.err;
    });
    EXPECT_EQ(report, "");
  }
}

}  // namespace
