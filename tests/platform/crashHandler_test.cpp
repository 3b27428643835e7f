// The crash report file and the termination request flag.
#include "platform/crashHandler.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/terminationSignals.h"
#include "testsupport/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(CrashReport, TextThenBacktraceReplacingAnOldReport) {
  const TScratchDir scratch;
  const fs::path file = scratch / "app.dmp";
  std::ofstream(file) << "an old report that is much longer than the new one will be........";
  bool created = false;
  EXPECT_EQ(platform::WriteCrashReport(file.c_str(), "Signal: SIGSEGV (11)\n", created), 0);
  EXPECT_TRUE(created);
  const std::string report = Read(file);
  EXPECT_EQ(report.rfind("Signal: SIGSEGV (11)\nBacktrace:\n", 0), 0u);
  EXPECT_EQ(report.find("an old report"), std::string::npos);
  EXPECT_GT(report.size(), 40u);
}

TEST(CrashReport, RefusesLinksAndMissingDirectories) {
  const TScratchDir scratch;
  const fs::path target = scratch / "target";
  const fs::path link = scratch / "app.dmp";
  fs::create_symlink(target, link);
  bool created = true;
  EXPECT_NE(platform::WriteCrashReport(link.c_str(), "x", created), 0);
  EXPECT_FALSE(created);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(platform::WriteCrashReport((scratch / "no" / "app.dmp").c_str(), "x", created), ENOENT);
  EXPECT_STREQ(platform::CrashSignalName(SIGSEGV), "SIGSEGV");
  EXPECT_STREQ(platform::CrashSignalName(SIGUSR1), "signal");
}

TEST(TerminationSignals, SigtermAndSigintSetTheRequest) {
  ASSERT_TRUE(platform::InstallTerminationHandler());
  for (int number : {SIGTERM, SIGINT}) {
    platform::ClearTerminationRequest();
    EXPECT_FALSE(platform::IsTerminationRequested());
    raise(number);
    EXPECT_TRUE(platform::IsTerminationRequested());
  }
  platform::ClearTerminationRequest();
  signal(SIGTERM, SIG_DFL);
  signal(SIGINT, SIG_DFL);
}

}  // namespace
