// kestool end to end: the built program run on containers the tests make.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "baselib/containerPasswords.h"
#include "kestool/kestool_run.h"
#include "testsupport/file_size_limit.h"
#include "testsupport/other_user.h"
#include "testsupport/scratch_dir.h"

namespace {

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class KestoolTest : public ::testing::Test {
 protected:
  TToolRun Run(const std::vector<std::string>& args) { return RunKestool(args, dir); }
  std::string P(const std::string& name) { return (dir / name).string(); }
  // A directory "shared" that everyone may write, sticky as /tmp is, in a
  // scratch directory that everyone may pass.
  void MakeSharedDirectory() {
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    std::filesystem::create_directory(dir / "shared");
    ASSERT_EQ(::chmod(P("shared").c_str(), 01777), 0);
  }
  TScratchDir dir;
};

TEST_F(KestoolTest, PackListExtractRoundTripEveryEncoding) {
  struct Source {
    std::string name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Source> sources = {{"empty.bin", {}}, {"one.bin", {0x5A}}, {"small.png", TestBytes(400, 2)}};
  for (const auto& s : sources) WriteBytes(dir / s.name, s.bytes);
  const std::vector<uint8_t> big = TestBytes(4 * 1024 * 1024 + 7, 11, true);
  WriteBytes(dir / "big.dat", big);

  std::vector<std::string> args = {"pack", P("all.kes")};
  std::vector<std::pair<std::string, uint32_t>> expected;  // source, flags
  for (uint32_t flags = 0; flags < 32; ++flags) {
    for (const auto& s : sources) {
      args.push_back(P(s.name) + "@" + (flags % 2 ? "0x" + std::to_string(flags / 16) + "0123456789abcdef"[flags % 16]
                                                 : std::to_string(flags)));
      expected.push_back({s.name, flags});
    }
  }
  for (uint32_t flags : {0x00u, 0x01u, 0x03u, 0x04u, 0x0Au, 0x10u, 0x12u}) {
    args.push_back(P("big.dat") + "@" + std::to_string(flags));
    expected.push_back({"big.dat", flags});
  }
  TToolRun pack = Run(args);
  ASSERT_EQ(pack.exit, 0) << pack.err;
  EXPECT_EQ(pack.out, "");

  TToolRun list = Run({"list", P("all.kes")});
  ASSERT_EQ(list.exit, 0) << list.err;
  std::vector<std::string> lines;
  for (size_t start = 0, end; (end = list.out.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(list.out.substr(start, end - start));
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const auto& [name, flags] = expected[i];
    const size_t size = ReadBytes(dir / name).size();
    unsigned index = 0, stored = 0, source = 0, listedFlags = 0;
    ASSERT_EQ(std::sscanf(lines[i].c_str(), "%u\t%u\t%u\t0x%x", &index, &stored, &source, &listedFlags), 4) << lines[i];
    EXPECT_EQ(index, i);
    EXPECT_EQ(source, size) << lines[i];
    if (!(flags & 0x11)) {
      EXPECT_EQ(stored, size) << lines[i];
    }

    // -o with the source's base name, which keys the picture-header scramble.
    const std::string out = P("out-" + std::to_string(i) + "/" + name);
    std::filesystem::create_directory(dir / ("out-" + std::to_string(i)));
    TToolRun extract = Run({"extract", P("all.kes"), std::to_string(i), "-o", out});
    ASSERT_EQ(extract.exit, 0) << lines[i] << extract.err;
    EXPECT_TRUE(ReadBytes(out) == ReadBytes(dir / name)) << lines[i];
  }
  // Standard output carries the bytes when no -o is given.
  TToolRun toStdout = Run({"extract", P("all.kes"), "2"});
  ASSERT_EQ(toStdout.exit, 0);
  EXPECT_EQ(toStdout.out, Text(sources[2].bytes));
}

TEST_F(KestoolTest, PasswordsSelectTheDirectoryKeyAndAreNeverShown) {
  WriteBytes(dir / "a.txt", {'a', 'b', 'c'});
  ASSERT_EQ(Run({"pack", P("save.dat"), P("a.txt@2"), "--savegame"}).exit, 0);
  ASSERT_EQ(Run({"pack", "--password", "Secret Word 1", P("own.kes"), P("a.txt@2")}).exit, 0);
  ASSERT_EQ(Run({"pack", P("game.kes"), P("a.txt@2")}).exit, 0);
  struct Case {
    std::vector<std::string> args;
    int exit;
  };
  const std::vector<Case> cases = {
      {{"list", P("save.dat"), "--savegame"}, 0},
      {{"list", P("save.dat")}, 1},
      {{"list", P("save.dat"), "--password", TContainerPasswords::Savegame()}, 0},
      {{"list", P("own.kes"), "--password", "Secret Word 1"}, 0},
      {{"list", P("own.kes"), "--password", "Secret Word 2"}, 1},
      {{"list", P("own.kes")}, 1},
      {{"list", P("game.kes")}, 0},
      {{"list", P("game.kes"), "--password", TContainerPasswords::GameData()}, 0},
      {{"extract", P("own.kes"), "0", "--password", "Secret Word 1"}, 0},
  };
  for (const auto& c : cases) {
    TToolRun run = Run(c.args);
    EXPECT_EQ(run.exit, c.exit) << c.args[1] << " " << run.err;
    for (const std::string& secret : {std::string("Secret Word"), TContainerPasswords::Savegame(),
                                      TContainerPasswords::GameData()})
      EXPECT_EQ(run.err.find(secret), std::string::npos) << run.err;
  }
  EXPECT_EQ(Run({"extract", P("own.kes"), "0", "--password", "Secret Word 1"}).out, "abc");
}

TEST_F(KestoolTest, HelpPrintsTheUsageAndSucceeds) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"list", "--help"}}) {
    TToolRun run = Run(args);
    EXPECT_EQ(run.exit, 0) << args.back() << ": " << run.err;
    EXPECT_NE(run.out.find("usage:\n  kestool list FILE"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(KestoolTest, ExitCodesAndMessages) {
  WriteBytes(dir / "a.png", TestBytes(100));
  WriteBytes(dir / "text.txt", {'h', 'e', 'l', 'l', 'o', ' ', 't', 'h', 'e', 'r', 'e'});
  ASSERT_EQ(Run({"pack", P("c.kes"), P("a.png@0x08"), P("a.png")}).exit, 0);
  // Nothing ever writes into it: reading it must not wait.
  ASSERT_EQ(mkfifo(P("pipe.kes").c_str(), 0600), 0);
  struct Case {
    std::vector<std::string> args;
    int exit;
    std::string message;  // part of standard error
  };
  const std::vector<Case> cases = {
      {{}, 2, "usage:"},
      {{"frobnicate"}, 2, "unknown command frobnicate"},
      {{"list"}, 2, "usage:"},
      {{"list", P("c.kes"), "extra"}, 2, "usage:"},
      {{"list", P("c.kes"), "--bogus"}, 2, "unknown option --bogus"},
      {{"list", P("c.kes"), "--password"}, 2, "--password needs a value"},
      {{"list", P("c.kes"), "--password", "x", "--savegame"}, 2, "exclude each other"},
      {{"extract", P("c.kes")}, 2, "usage:"},
      {{"extract", P("c.kes"), "one"}, 2, "INDEX must be a decimal number"},
      {{"pack", P("x.kes")}, 2, "usage:"},
      {{"pack", P("x.kes"), P("a.png@0x20")}, 2, "unknown flag bits"},
      {{"list", P("absent.kes")}, 1, P("absent.kes") + ": cannot be read as a container"},
      {{"list", P("text.txt")}, 1, "The file " + P("text.txt") + " is not a composed file."},
      {{"list", P("pipe.kes")}, 1, P("pipe.kes") + ": cannot be read as a container"},
      {{"extract", P("pipe.kes"), "0", "-o", P("out")}, 1, P("pipe.kes") + ": cannot be read as a container"},
      {{"list", P("c.kes"), "--password", "wrong"}, 1, "Invalid header."},
      {{"extract", P("c.kes"), "2"}, 1, P("c.kes") + ": has no entry 2 (it holds 2)"},
      {{"extract", P("c.kes"), "0"}, 1, "name the output with -o"},
      {{"extract", P("c.kes"), "1", "-o", P("no/such/dir/x")}, 1, P("no/such/dir/x") + ": cannot be created"},
      {{"pack", P("x.kes"), P("missing.png")}, 1, P("missing.png") + ": is not a readable file"},
  };
  for (const auto& c : cases) {
    TToolRun run = Run(c.args);
    EXPECT_EQ(run.exit, c.exit) << (c.args.empty() ? "" : c.args[0]) << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "x.kes"));
  // A file name with '@' that is not followed by a number is a plain path.
  WriteBytes(dir / "at@home.txt", {'x'});
  EXPECT_EQ(Run({"pack", P("at.kes"), P("at@home.txt")}).exit, 0);
}

// A container packed through a linked directory goes where the kernel
// resolves the name: from a/, "sub/.." is b/, since a/sub leads to b/deep.
// The file that the text seems to name is left alone.
TEST_F(KestoolTest, PackingThroughALinkedDirectoryWritesWhereTheNameLeads) {
  std::filesystem::create_directories(dir / "a");
  std::filesystem::create_directories(dir / "b" / "deep");
  std::filesystem::create_directory_symlink("../b/deep", dir / "a" / "sub");
  const std::vector<uint8_t> precious = {'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'};
  WriteBytes(dir / "a" / "t.kes", precious);
  const std::vector<uint8_t> big = TestBytes(5000, 4);
  WriteBytes(dir / "big.bin", big);
  const TToolRun pack = RunKestool({"pack", "sub/../t.kes", "../big.bin"}, dir, dir / "a");
  ASSERT_EQ(pack.exit, 0) << pack.err;
  EXPECT_EQ(ReadBytes(dir / "a" / "t.kes"), precious);
  const TToolRun extract = Run({"extract", P("b/t.kes"), "0"});
  EXPECT_EQ(extract.exit, 0) << extract.err;
  EXPECT_EQ(extract.out, Text(big));
}

// A link that another user planted in a shared sticky directory leads
// nowhere, whatever the machine's setting for protected links: root's pack
// through it fails and names the file, and the root-only file the link
// points at stays as it was.
TEST_F(KestoolTest, APackRefusesALinkThatAnotherUserPlantedInASharedDirectory) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << "needs root to plant a link as another user and pack as root";
  MakeSharedDirectory();
  const std::vector<uint8_t> secret = {'r', 'o', 'o', 't', ' ', 'o', 'n', 'l', 'y'};
  WriteBytes(dir / "secret", secret);
  ASSERT_EQ(::chmod(P("secret").c_str(), 0600), 0);
  const std::string secretPath = P("secret"), planted = P("shared/out.kes");
  ASSERT_EQ(RunAsUser(kNobodyUid, kNoGroupGid, [&] { return ::symlink(secretPath.c_str(), planted.c_str()); }), 0);
  WriteBytes(dir / "x", TestBytes(100));

  const TToolRun pack = Run({"pack", planted, P("x")});
  EXPECT_NE(pack.exit, 0);
  EXPECT_NE(pack.err.find("\"" + planted + "\": Permission denied"), std::string::npos) << pack.err;
  EXPECT_EQ(ReadBytes(dir / "secret"), secret);
  EXPECT_EQ(DirectoryNames(dir / "shared"), std::vector<std::string>{"out.kes"});
}

// A file that another user planted in a shared sticky directory is not
// replaced either, whatever the machine's setting for protected regular
// files: a replacement keeps the owner, so the planter would read root's
// container. Root's pack fails and names the file, and the planted file
// keeps its bytes and its owner.
TEST_F(KestoolTest, APackRefusesAFileThatAnotherUserPlantedInASharedDirectory) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << "needs root to plant a file as another user and pack as root";
  MakeSharedDirectory();
  const std::string planted = P("shared/out.kes");
  ASSERT_EQ(RunAsUser(kNobodyUid, kNoGroupGid,
                      [&] {
                        const int fd = ::open(planted.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                        const bool written = fd >= 0 && ::write(fd, "x\n", 2) == 2;
                        if (fd >= 0) ::close(fd);
                        return written ? 0 : 1;
                      }),
            0);
  WriteBytes(dir / "secret", {'r', 'o', 'o', 't', ' ', 'o', 'n', 'l', 'y'});

  const TToolRun pack = Run({"pack", planted, P("secret")});
  EXPECT_NE(pack.exit, 0);
  EXPECT_NE(pack.err.find("\"" + planted + "\": Permission denied"), std::string::npos) << pack.err;
  EXPECT_EQ(ReadBytes(planted), (std::vector<uint8_t>{'x', '\n'}));
  struct stat status {};
  ASSERT_EQ(::stat(planted.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, kNobodyUid);
  EXPECT_EQ(DirectoryNames(dir / "shared"), std::vector<std::string>{"out.kes"});
}

// Packing over an existing container on a disk that fills up: the tool
// fails and says why, and the old container stays byte for byte. The run
// happens in a child under the limit, which the tool inherits; the limit's
// signal has its default action there, as a shell starts the tool with it,
// and the tool's write past the limit must fail, not end it.
TEST_F(KestoolTest, APackCutShortFailsAndKeepsTheOldContainer) {
  std::filesystem::create_directory(dir / "out");
  WriteBytes(dir / "big.bin", TestBytes(20080, 3));
  for (const char* name : {"small1.bin", "small2.bin", "small3.bin"}) WriteBytes(dir / name, TestBytes(800, name[5]));
  const std::filesystem::path target = dir / "out" / "target.kes";
  std::string command = ShellQuote(KESTOOL_PROGRAM) + " pack " + ShellQuote(target.string());
  for (const char* name : {"big.bin", "small1.bin", "small2.bin", "small3.bin"}) command += " " + ShellQuote(P(name));
  command += " 2>&1";

  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::vector<uint8_t> written = ReadBytes(target);
  const std::vector<uint8_t> old = TestBytes(600, 1);
  for (const TCutPoint& cut : CutPoints(written.size())) {
    SCOPED_TRACE(std::string(cut.where) + ", limit " + std::to_string(cut.limit));
    WriteBytes(target, old);
    const std::string report = RunWithFileSizeLimit(cut.limit, [&]() -> std::string {
      std::signal(SIGXFSZ, SIG_DFL);
      std::FILE* run = popen(command.c_str(), "r");  // a pipe: the limit does not cut the output
      if (!run) return "popen failed";
      std::string output;
      char piece[256];
      for (size_t n; (n = std::fread(piece, 1, sizeof piece, run)) > 0;) output.append(piece, n);
      const int status = pclose(run);
      const bool succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      if (cut.fits) return succeeded ? "" : "a pack that fits failed: " + output;
      if (succeeded) return "a cut pack succeeded";
      if (output.find(target.string()) == std::string::npos || output.find("File too large") == std::string::npos)
        return "the reason was not given: " + output;
      return "";
    });
    EXPECT_EQ(report, "");
    EXPECT_EQ(ReadBytes(target), cut.fits ? written : old);
    EXPECT_EQ(DirectoryNames(dir / "out"), std::vector<std::string>{"target.kes"});
  }
}

// A request to end (SIGTERM, SIGHUP, Ctrl-C) while kestool writes a
// container or a project ends it as the player's end cut short does: the
// temporary goes, no backup is made, and the status is 128 + the signal.
// The tool is held at the sync of its temporary, which it wrote whole: the
// old file stays, and so does a project's earlier backup. A request that
// comes in the middle of the rename that puts the temporary in place waits
// for it, and for the backup's: the new file is in place, a project's
// backup holds the file it replaced, and no temporary stays. A tool started with the three signals blocked (a
// launcher whose threads block them, say) ends on them as well.
TEST_F(KestoolTest, ARequestToEndWhileWritingRemovesTheTemporary) {
  const std::string game = std::string(KS_BUILD_DIR) + "/tests/testgame/testgame.kes";
  WriteBytes(dir / "x", TestBytes(100000, 9));
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  const std::vector<uint8_t> earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
  struct Command {
    const char* out;
    std::vector<std::string> args;
    bool backup;  // keeps the file it replaces as OUT.bak
  };
  const Command commands[] = {{"out.kes", {"pack", P("out.kes"), P("x")}, false},
                              {"out.kpf", {"convert", game, P("out.kpf")}, true},
                              {"out.kpx", {"convert", game, P("out.kpx")}, true}};
  for (const bool blockedAtStart : {false, true})
  for (const char* moment : {"sync", "rename"})
  for (const Command& command : commands)
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
      if (blockedAtStart && std::strcmp(moment, "sync") != 0) continue;
      SCOPED_TRACE(command.args[0] + " " + command.out + ", " + strsignal(signal) + ", held at the " + moment +
                   (blockedAtStart ? ", started with the signals blocked" : ""));
      WriteBytes(dir / command.out, old);
      const std::string backup = std::string(command.out) + ".bak";
      if (command.backup) WriteBytes(dir / backup, earlier);
      int told[2];
      ASSERT_EQ(::pipe(told), 0);
      ::fcntl(told[0], F_SETFD, FD_CLOEXEC);
      const std::string preload = std::string("LD_PRELOAD=") + HELD_AT_SYNC_LIBRARY;
      const std::string tell = "KS_HOLD_AT_SYNC_FD=" + std::to_string(told[1]);
      const std::string at = std::string("KS_HOLD_AT=") + moment;
      std::vector<char*> argv = {const_cast<char*>(KESTOOL_PROGRAM)};
      for (const std::string& arg : command.args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      char* envp[] = {const_cast<char*>(preload.c_str()), const_cast<char*>(tell.c_str()), const_cast<char*>(at.c_str()),
                      nullptr};
      // Whatever this test was started with, the tool starts with the three
      // signals at their default action, none of them blocked (or all three).
      posix_spawnattr_t attributes;
      posix_spawnattr_init(&attributes);
      sigset_t signals, none;
      sigemptyset(&signals);
      sigemptyset(&none);
      for (const int each : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&signals, each);
      posix_spawnattr_setsigdefault(&attributes, &signals);
      posix_spawnattr_setsigmask(&attributes, blockedAtStart ? &signals : &none);
      posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
      pid_t tool = -1;
      const int spawned = posix_spawn(&tool, KESTOOL_PROGRAM, nullptr, &attributes, argv.data(), envp);
      posix_spawnattr_destroy(&attributes);
      ::close(told[1]);
      ASSERT_EQ(spawned, 0);
      char byte = 0;
      const bool held = ::read(told[0], &byte, 1) == 1;
      ::close(told[0]);
      // A request that the tool keeps blocked while it is held at the sync
      // never reaches it: it would wait for ever. Looked at before the
      // request, whose handler blocks the requests while it ends the tool.
      const bool atRename = std::strcmp(moment, "rename") == 0;
      std::ifstream state("/proc/" + std::to_string(tool) + "/status");
      unsigned long long blocked = 0;
      for (std::string line; std::getline(state, line);)
        if (line.rfind("SigBlk:", 0) == 0) blocked = std::stoull(line.substr(7), nullptr, 16);
      const bool requestBlocked = held && !atRename && (blocked >> (signal - 1) & 1) != 0;
      EXPECT_FALSE(requestBlocked) << "the tool keeps the request blocked";
      if (held) ::kill(tool, requestBlocked ? SIGKILL : signal);
      int status = 0;
      ASSERT_EQ(::waitpid(tool, &status, 0), tool);
      EXPECT_TRUE(held) << "the tool ended before it synced its temporary";
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + signal)
          << (WIFSIGNALED(status) ? "ended by the signal's default action" : "status ")
          << (WIFEXITED(status) ? WEXITSTATUS(status) : 0);
      if (atRename) {
        EXPECT_NE(ReadBytes(dir / command.out), old) << "the rename did not put the new file in place";
      } else {
        EXPECT_EQ(ReadBytes(dir / command.out), old);
      }
      if (command.backup) {
        EXPECT_EQ(ReadBytes(dir / backup), atRename ? old : earlier) << "the version replaced is lost";
        EXPECT_EQ(DirectoryNames(dir.Path()), (std::vector<std::string>{command.out, backup, "x"}));
      } else {
        EXPECT_EQ(DirectoryNames(dir.Path()), (std::vector<std::string>{command.out, "x"}));
      }
      for (const std::string& name : DirectoryNames(dir.Path()))
        if (name != "x") std::filesystem::remove(dir / name);
    }
}

}  // namespace
