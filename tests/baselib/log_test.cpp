#include "baselib/log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <optional>
#include <fstream>
#include <regex>
#include <thread>
#include <vector>

#include "baselib/logErrorHold.h"
#include "testsupport/fifo_guard.h"
#include "testsupport/log_capture.h"
#include "testsupport/scratch_dir.h"

namespace {

TEST(Log, LineFormatCarriesTimeStampAndLevelPrefix) {
  struct Case {
    int level;
    const char* prefix;
  };
  const std::vector<Case> cases = {
      {LOG_FATAL, "Error: "}, {LOG_ERROR, "Error: "}, {LOG_WARNING, "Warning: "},
      {LOG_MESSAGE, ""},      {LOG_INFO, ""},
  };
  for (const auto& c : cases) {
    TLogRecord record;
    record.level = c.level;
    record.timeMs = 1234567;  // 00:20:34.567 UTC; the hour depends on the zone
    record.text = "text";
    std::string line = FormatLogLine(record);
    EXPECT_TRUE(std::regex_match(line, std::regex(R"(\d\d:\d\d:\d\d\.567: )" + std::string(c.prefix) + "text")))
        << line;
  }
}

TEST(Log, RecordCarriesPlaceAndFormattedText) {
  TLogCapture capture;
  LOG_WARN("value %d of %s", 42, "x");
  auto records = capture.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, LOG_WARNING);
  EXPECT_EQ(records[0].text, "value 42 of x");
  EXPECT_NE(std::string(records[0].file).find("log_test.cpp"), std::string::npos);
  EXPECT_GT(records[0].line, 0);
  EXPECT_STREQ(records[0].function, "TestBody");
  EXPECT_EQ(records[0].thread, std::this_thread::get_id());
}

TEST(Log, LevelFilterDropsHigherLevels) {
  struct Case {
    int maxLevel;
    std::vector<int> written;
  };
  const std::vector<Case> cases = {
      {LOG_ERROR, {LOG_ERROR}},
      {LOG_WARNING, {LOG_ERROR, LOG_WARNING}},
      {LOG_INFO, {LOG_ERROR, LOG_WARNING, LOG_MESSAGE, LOG_INFO}},
  };
  for (const auto& c : cases) {
    TLogCapture capture;
    Log::SetMaxLevel(c.maxLevel);
    for (int level : {LOG_ERROR, LOG_WARNING, LOG_MESSAGE, LOG_INFO}) KS_LOG(level, "x");
    std::vector<int> levels;
    for (const auto& r : capture.Records()) levels.push_back(r.level);
    EXPECT_EQ(levels, c.written) << "max level " << c.maxLevel;
  }
}

TEST(Log, FileTargetTruncatesAndWritesLines) {
  std::string path = ::testing::TempDir() + "log_test_messages.log";
  {
    std::ofstream old(path);
    old << "stale content from an earlier run\n";
  }
  auto target = TLogFileTarget::Open(path);
  ASSERT_TRUE(target);
  auto previous = Log::SetTarget(std::move(target));
  LOG_ERR("broken %s", "file");
  LOG_INFO_MSG("fine");
  Log::SetTarget(std::move(previous));  // closes the file

  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("Error: broken file"), std::string::npos);
  EXPECT_EQ(lines[1].substr(lines[1].size() - 6), ": fine");
  std::remove(path.c_str());
}

TEST(Log, TruncatedFileStartsAgainWithoutAHole) {
  std::string path = ::testing::TempDir() + "log_test_truncate.log";
  auto previous = Log::SetTarget(TLogFileTarget::Open(path));
  EXPECT_EQ(Log::FilePath(), path);
  LOG_INFO_MSG("a record that goes with the truncation, long enough to leave a hole behind");
  Log::Flush();
  ASSERT_GT(std::filesystem::file_size(path), 50u);
  ASSERT_TRUE(Log::TruncateFile());
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
  LOG_INFO_MSG("after");
  Log::Flush();
  Log::SetTarget(std::move(previous));

  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // One line, written at offset 0: no zero bytes where the old record was.
  EXPECT_EQ(text.find('\0'), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
  EXPECT_NE(text.find(": after\n"), std::string::npos) << text;
  std::remove(path.c_str());
}

TEST(Log, StandardErrorHasNoFileToTruncate) {
  auto previous = Log::SetTarget(nullptr);
  EXPECT_EQ(Log::FilePath(), "");
  EXPECT_FALSE(Log::TruncateFile());
  Log::SetTarget(std::move(previous));
}

TEST(Log, FileTargetOpenFailsForUnwritablePath) {
  EXPECT_EQ(TLogFileTarget::Open("/nonexistent-dir/messages.log"), nullptr);
}

TEST(Log, ConcurrentWritersKeepRecordsWhole) {
  TLogCapture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 500; ++i) LOG_INFO_MSG("thread %d record %d", t, i);
    });
  for (auto& thread : threads) thread.join();
  auto records = capture.Records();
  ASSERT_EQ(records.size(), 2000u);
  for (const auto& r : records) EXPECT_TRUE(std::regex_match(r.text, std::regex(R"(thread \d record \d+)")));
}

// A FIFO as the log's file, with a reader that reads only when asked to.
struct TLogFifo {
  TLogFifo() {
    mkfifo(path.c_str(), 0600);
    reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    previous = Log::SetTarget(TLogFileTarget::Open(path));
  }
  ~TLogFifo() {
    Log::SetTarget(std::move(previous));
    ::close(reader);
  }
  std::string ReadAll() const {
    std::string text;
    char piece[4096];
    for (ssize_t n; (n = ::read(reader, piece, sizeof piece)) > 0;) text.append(piece, static_cast<size_t>(n));
    return text;
  }
  TScratchDir scratch;
  std::filesystem::path path = scratch / "log.fifo";
  int reader = -1;
  std::unique_ptr<TLogTarget> previous;
};

// A thread that must not wait writes its lines where the log goes at once,
// to a plain file and to a FIFO that takes bytes.
TEST(Log, AThreadThatMustNotWaitStillWritesItsLines) {
  const TScratchDir scratch;
  const std::string file = (scratch / "messages.log").string();
  auto previous = Log::SetTarget(TLogFileTarget::Open(file));
  std::thread([] {
    Log::NeverWaitOnThisThread();
    LOG_WARN("to the file");
    Log::Flush();
  }).join();
  Log::SetTarget(std::move(previous));
  std::ifstream in(file);
  EXPECT_NE(std::string(std::istreambuf_iterator<char>(in), {}).find("Warning: to the file\n"), std::string::npos);

  TLogFifo fifo;
  std::thread([] {
    Log::NeverWaitOnThisThread();
    LOG_WARN("to the FIFO");
  }).join();
  EXPECT_NE(fifo.ReadAll().find("Warning: to the FIFO\n"), std::string::npos);
}

// A hold keeps the calling thread's errors back for its owner, who says the
// failure once with the first reason; nothing it does not take is lost, and
// another thread's errors and this thread's warnings are not its. An inner
// hold's records that it did not take go to the hold around it.
TEST(Log, AnErrorHoldGivesTheFirstReasonAndLosesNothingElse) {
  struct Case {
    const char* what;
    bool nested;
    bool take;
    std::string reason;
    std::vector<std::string> written;
  };
  const std::vector<Case> cases = {
      {"taken", false, true, "first", {"a warning", "another thread's"}},
      {"not taken", false, false, "", {"a warning", "another thread's", "first", "second"}},
      {"taken by the hold around", true, true, "first", {"a warning", "another thread's"}},
      {"taken by neither", true, false, "", {"a warning", "another thread's", "first", "second"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TLogCapture log;
    std::string reason;
    {
      std::optional<TLogErrorHold> outer;
      if (c.nested) outer.emplace();
      {
        TLogErrorHold inner;
        LOG_ERR("first");
        LOG_WARN("a warning");
        std::thread([] { LOG_ERR("another thread's"); }).join();
        LOG_ERR("second");
        EXPECT_EQ(log.Count(LOG_ERROR), 1u) << "another thread's only";
        if (c.take && !c.nested) reason = inner.TakeReason();
      }
      EXPECT_EQ(log.Count(LOG_ERROR), c.nested || c.take ? 1u : 3u);
      if (c.take && c.nested) reason = outer->TakeReason();
    }
    EXPECT_EQ(reason, c.reason);
    std::vector<std::string> written;
    for (const TLogRecord& record : log.Records()) written.push_back(record.text);
    EXPECT_EQ(written, c.written);
  }
}

// Another thread is stuck in the middle of a line, holding the log, since
// the FIFO's reader stopped reading: a thread that must not wait gets past
// both the lock and the full FIFO. In a child, since the stuck thread never
// comes back; an alarm is the hang guard.
TEST(LogDeathTest, AThreadThatMustNotWaitGetsPastAStuckLog) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        alarm(60);
        TLogFifo fifo;
        std::thread([] {
          const std::string line(1000, 'x');
          for (;;) LOG_INFO_MSG("%s", line.c_str());
        }).detach();
        while (!IsFifoFull(fifo.path)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::thread([] {
          Log::NeverWaitOnThisThread();
          LOG_WARN("no room for this");
          Log::Flush();
        }).join();
        std::fprintf(stderr, "got past\n");
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "got past");
}

// A fatal line ends the program: the errors that the thread's holds keep
// are written before it, oldest first, or they would be lost with it.
TEST(LogDeathTest, HeldErrorsAreWrittenBeforeAFatalLine) {
  EXPECT_DEATH(
      {
        TLogErrorHold outer;
        LOG_ERR("held by the outer hold");
        TLogErrorHold inner;
        LOG_ERR("held by the inner hold");
        LOG_FATAL_MSG("registry order broken");
      },
      "Error: held by the outer hold\n.*Error: held by the inner hold\n.*Error: registry order broken");
}

TEST(LogDeathTest, FatalCallsHandlerAndEnds) {
  EXPECT_DEATH(
      {
        Log::SetFatalHandler([](const std::string& text) { std::fprintf(stderr, "handled: %s\n", text.c_str()); });
        LOG_FATAL_MSG("registry order broken");
      },
      "handled: registry order broken");
}

}  // namespace
