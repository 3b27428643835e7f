// A program that the player starts gets the file size limit's signal with
// its default action, which the player's own writes do without: started
// by StartProgram (the desktop's opener) or through a shell (a script's
// os.execute or io.popen).
#include "platform/programStarter.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/fileSizeLimit.h"
#include "testsupport/scratch_dir.h"

namespace {

TEST(ProgramStarter, AProgramStartedGetsTheFileSizeLimitsSignalAtItsDefault) {
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGXFSZ, nullptr, &before), 0);
  platform::FailWritesPastTheFileSizeLimit();
  struct sigaction own {};
  ::sigaction(SIGXFSZ, nullptr, &own);
  EXPECT_NE(own.sa_handler, SIG_DFL) << "the player's own writes past the limit would end it";
  const TScratchDir dir;
  // The shell writes the signals it ignores (as /proc shows them, in hex),
  // then renames the file into place, so that it shows whole.
  const std::string script = "grep SigIgn /proc/$$/status > \"$0.tmp\" && mv \"$0.tmp\" \"$0\"";
  struct Row {
    const char* how;
    std::function<bool(const std::string& file)> start;
  };
  const Row rows[] = {
      {"StartProgram",
       [&](const std::string& file) {
         std::string error;
         return platform::StartProgram("sh", {"-c", script, file}, error);
       }},
      {"popen, through a shell",
       [&](const std::string& file) {
         std::FILE* shell = ::popen(("sh -c '" + script + "' '" + file + "'").c_str(), "r");
         return shell != nullptr && ::pclose(shell) == 0;
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.how);
    const std::filesystem::path ignored = dir / row.how;
    ASSERT_TRUE(row.start(ignored.string()));
    // A hang guard only: the shell takes what it takes.
    for (int wait = 0; wait < 6000 && !std::filesystem::exists(ignored); ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::vector<uint8_t> bytes = ReadBytes(ignored);
    const std::string line(bytes.begin(), bytes.end());
    ASSERT_EQ(line.rfind("SigIgn:", 0), 0u) << line;
    const unsigned long long signals = std::stoull(line.substr(7), nullptr, 16);
    EXPECT_EQ((signals >> (SIGXFSZ - 1)) & 1, 0u) << "the program started ignores SIGXFSZ";
  }
  ::sigaction(SIGXFSZ, &before, nullptr);
}

}  // namespace
