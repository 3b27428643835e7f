// The crash report written in place of a crash: its path, contents and log
// lines, and the messages when it cannot be written.
#include "ksplayer/main/miniDumper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "baselib/logErrorHold.h"
#include "ksplayer/playerRun.h"
#include "testsupport/log_capture.h"
#include "testsupport/scratch_dir.h"

namespace {

using ::testing::HasSubstr;

TEST(MiniDumper, WritesTheReportWhereTheLogDirectorySays) {
  const TScratchDir scratch;
  TLogCapture log;
  MiniDumper::Install("ksplayer");
  EXPECT_STREQ(MiniDumper::GetDumpPath(), "ksplayer.dmp");  // the working directory until start-up knows better
  MiniDumper::SetDumpDir((scratch.Path().string() + "/").c_str());
  const std::string path = (scratch / "ksplayer.dmp").string();
  EXPECT_EQ(MiniDumper::GetDumpPath(), path);

  int x = 0;
  ASSERT_TRUE(MiniDumper::TopLevelFilter(SIGBUS, &x));
  const std::string report = ReadText(path);
  EXPECT_THAT(report, HasSubstr("Signal: SIGBUS"));
  EXPECT_THAT(report, HasSubstr("Fault address: 0x"));
  EXPECT_THAT(report, HasSubstr("Executable: Kestrovane 1.0.0 (Build date: "));
  EXPECT_THAT(report, HasSubstr("Backtrace:\n"));
  EXPECT_GT(std::count(report.begin(), report.end(), '\n'), 6);
  EXPECT_TRUE(log.HasError("Abnormal program termination. Saved dump file to '" + path + "'", false));
  EXPECT_TRUE(log.HasError("Executable: Kestrovane 1.0.0 (Build date: "));

  // A second crash replaces the first report.
  ASSERT_TRUE(MiniDumper::TopLevelFilter(SIGFPE, nullptr));
  EXPECT_THAT(ReadText(path), HasSubstr("Signal: SIGFPE"));
  EXPECT_THAT(ReadText(path), ::testing::Not(HasSubstr("SIGBUS")));
}

TEST(MiniDumper, ReportsWhyNoReportCouldBeWritten) {
  const TScratchDir scratch;
  TLogCapture log;
  MiniDumper::Install("ksplayer");
  MiniDumper::SetDumpDir((scratch.Path().string() + "/missing/").c_str());
  EXPECT_FALSE(MiniDumper::TopLevelFilter(SIGSEGV, nullptr));
  EXPECT_TRUE(log.HasError("Abnormal program termination. Failed to create dump file '" + scratch.Path().string() +
                           "/missing/ksplayer.dmp' (error 2)"));

  // A directory longer than any path the report could have.
  MiniDumper::SetDumpDir(std::string(5000, 'd').c_str());
  EXPECT_STREQ(MiniDumper::GetDumpPath(), "");
  EXPECT_FALSE(MiniDumper::TopLevelFilter(SIGSEGV, nullptr));
  EXPECT_TRUE(log.HasError("Failed to create dump file"));
  MiniDumper::SetDumpDir("");
}

// The failing thread's held errors reach the log before the lines that say
// the program ends, and once: at a crash the crash handler writes them, at
// a fatal line the log does (and its abort then finds none held).
TEST(MiniDumperDeathTest, HeldErrorsAreWrittenBeforeTheEndOnce) {
  struct TCase {
    const char* what;
    int signalNumber;
    void (*end)();
    const char* endLine;
  };
  const TCase cases[] = {
      {"a crash", SIGSEGV, [] { raise(SIGSEGV); }, "Error: Abnormal program termination"},
      {"a fatal line", SIGABRT, [] { LOG_FATAL_MSG("the registry is broken"); }, "Error: the registry is broken"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TScratchDir scratch;
    const std::string logPath = (scratch / "messages.log").string();
    EXPECT_EXIT(
        {
          Log::SetTarget(TLogFileTarget::Open(logPath));
          MiniDumper::Install("ksplayer");
          MiniDumper::SetDumpDir((scratch.Path().string() + "/").c_str());
          TLogErrorHold outer;
          LOG_ERR("held by the outer hold");
          TLogErrorHold inner;
          LOG_ERR("held by the inner hold");
          c.end();
        },
        ::testing::KilledBySignal(c.signalNumber), "");
    const std::string log = ReadText(logPath);
    size_t from = 0;
    for (const std::string& line :
         {std::string("Error: held by the outer hold\n"), std::string("Error: held by the inner hold\n"),
          std::string(c.endLine)}) {
      const size_t at = log.find(line, from);
      EXPECT_NE(at, std::string::npos) << line << " in its place in:\n" << log;
      if (at == std::string::npos) break;
      EXPECT_EQ(log.find(line, at + line.size()), std::string::npos) << line << " once in:\n" << log;
      from = at + line.size();
    }
    EXPECT_NE(log.find("Error: Abnormal program termination. Saved dump file to"), std::string::npos) << log;
  }
}

}  // namespace
