// StartProgram: the program started gets the default action of the file
// size limit's signal, which the player ignores for its own writes.
#include "platform/programStarter.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>
#include <thread>

#include "platform/fileSizeLimit.h"
#include "testsupport/scratch_dir.h"

namespace {

TEST(ProgramStarter, AProgramStartedGetsTheFileSizeLimitsSignalAtItsDefault) {
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGXFSZ, nullptr, &before), 0);
  platform::FailWritesPastTheFileSizeLimit();
  const TScratchDir dir;
  const std::filesystem::path ignored = dir / "ignored";
  // The shell writes the signals it ignores (as /proc shows them, in hex)
  // and then renames the file into place, so that it shows whole.
  std::string error;
  const bool started = platform::StartProgram(
      "sh", {"-c", "grep SigIgn /proc/$$/status > \"$0.tmp\" && mv \"$0.tmp\" \"$0\"", ignored.string()}, error);
  struct sigaction after {};
  ::sigaction(SIGXFSZ, nullptr, &after);
  ::sigaction(SIGXFSZ, &before, nullptr);
  ASSERT_TRUE(started) << error;
  EXPECT_EQ(after.sa_handler, SIG_IGN) << "the player's own writes would end it";
  // A hang guard only: the shell takes what it takes.
  for (int wait = 0; wait < 6000 && !std::filesystem::exists(ignored); ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const std::vector<uint8_t> bytes = ReadBytes(ignored);
  const std::string line(bytes.begin(), bytes.end());
  ASSERT_EQ(line.rfind("SigIgn:", 0), 0u) << line;
  const unsigned long long signals = std::stoull(line.substr(7), nullptr, 16);
  EXPECT_EQ((signals >> (SIGXFSZ - 1)) & 1, 0u) << "the program started ignores SIGXFSZ";
}

}  // namespace
