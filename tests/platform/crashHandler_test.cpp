// The crash report file, a report that fails ending the process, the
// termination request flag and a window close taken as such a request.
#include "platform/crashHandler.h"

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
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

// A report that fails as a report under a memory shortage fails: its log
// line cannot be allocated, and the thrown bad_alloc ends in abort(). It
// says so in a file of the test's, once per report begun.
const char* theReportsFile = nullptr;
void ReportThatAborts(int, const void*) {
  const int fd = open(theReportsFile, O_WRONLY | O_APPEND | O_CREAT, 0600);
  if (fd >= 0) {
    const ssize_t written = write(fd, "report\n", 7);
    (void)written;
    close(fd);
  }
  std::abort();
}

// The report is made once: its own failure ends the process by that
// failure's default action, where the handler began a report again and
// again until its stack ran out and the process died of SIGSEGV.
TEST(CrashHandlerDeathTest, AReportThatFailsEndsTheProcessInsteadOfStartingAgain) {
  const TScratchDir scratch;
  const std::string reports = (scratch / "reports").string();
  EXPECT_EXIT(
      {
        theReportsFile = reports.c_str();
        platform::InstallCrashHandler(ReportThatAborts);
        raise(SIGSEGV);
      },
      ::testing::KilledBySignal(SIGABRT), "");
  EXPECT_EQ(Read(reports), "report\n");
}

// As a terminal starts a program: none of the three ignored.
void DefaultTerminationActions() {
  for (int number : {SIGTERM, SIGINT, SIGHUP}) signal(number, SIG_DFL);
}

// SIGQUIT is left as it was: it asks for a core dump, not for an end.
TEST(TerminationSignals, SigtermSigintAndSighupSetTheRequestAndSigquitIsLeftAlone) {
  DefaultTerminationActions();
  struct sigaction quitBefore {}, quitAfter {};
  sigaction(SIGQUIT, nullptr, &quitBefore);
  ASSERT_TRUE(platform::InstallTerminationHandler());
  sigaction(SIGQUIT, nullptr, &quitAfter);
  EXPECT_EQ(quitAfter.sa_handler, quitBefore.sa_handler);
  for (int number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(number);
    platform::ClearTerminationRequest();
    EXPECT_FALSE(platform::IsTerminationRequested());
    raise(number);
    EXPECT_TRUE(platform::IsTerminationRequested());
  }
  platform::ClearTerminationRequest();
  platform::UninstallTerminationHandler();
}

// Started with one of them ignored (nohup ignores SIGHUP, a shell's
// background job SIGINT), the run is not ended by it, and it stays ignored
// once the handler is gone; the others end the run as ever.
TEST(TerminationSignals, ASignalIgnoredAtTheStartStaysIgnored) {
  for (int ignored : {SIGHUP, SIGINT, SIGTERM}) {
    SCOPED_TRACE(ignored);
    DefaultTerminationActions();
    signal(ignored, SIG_IGN);
    ASSERT_TRUE(platform::InstallTerminationHandler());
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
      SCOPED_TRACE(number);
      platform::ClearTerminationRequest();
      raise(number);
      EXPECT_EQ(platform::IsTerminationRequested(), number != ignored);
    }
    platform::ClearTerminationRequest();
    platform::UninstallTerminationHandler();
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
      struct sigaction after {};
      sigaction(number, nullptr, &after);
      EXPECT_EQ(after.sa_handler, number == ignored ? SIG_IGN : SIG_DFL) << number;
    }
  }
  DefaultTerminationActions();
}

// Read while a script runs: a waiting quit becomes the request and stays
// queued for the main loop; other events do not count.
TEST(TerminationSignals, AQuitWaitingInTheEventQueueBecomesTheRequest) {
  platform::ClearTerminationRequest();
  platform::NoteWindowCloseRequest();  // before SDL's events start: nothing
  EXPECT_FALSE(platform::IsTerminationRequested());
  ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
  SDL_Event event{};
  event.type = SDL_USEREVENT;
  ASSERT_EQ(SDL_PushEvent(&event), 1);
  platform::NoteWindowCloseRequest();
  EXPECT_FALSE(platform::IsTerminationRequested());
  event.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&event), 1);
  platform::NoteWindowCloseRequest();
  EXPECT_TRUE(platform::IsTerminationRequested());
  // Seen again while it waits, it is still the one request; a signal after
  // it is the second.
  platform::NoteWindowCloseRequest();
  EXPECT_EQ(platform::TerminationRequestCount(), 1);
  ASSERT_TRUE(platform::InstallTerminationHandler());
  raise(SIGTERM);
  EXPECT_EQ(platform::TerminationRequestCount(), 2);
  platform::UninstallTerminationHandler();
  EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT), 2);
  platform::ClearTerminationRequest();
  SDL_Quit();
}

}  // namespace
