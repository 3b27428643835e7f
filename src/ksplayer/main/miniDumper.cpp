// The crash report on top of the platform's signal handler. Everything runs
// on the failing thread with fixed buffers; the log records at the end are
// the one step that may block, and the handler's alarm bounds it. The
// errors the thread's log holds keep go first, written without waiting.
#include "ksplayer/main/miniDumper.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "baselib/log.h"
#include "baselib/logErrorHold.h"
#include "ksplayer/main/engineVersion.h"
#include "platform/crashHandler.h"

namespace {

constexpr size_t kCapacity = 4096;
constexpr size_t kMessageCapacity = 1000;

const char* theApplicationName = "Application";
char theDumpDirectory[kCapacity] = "";
bool theDirectoryTooLong = false;
char theDumpPath[kCapacity] = "";
char theReportText[2048];
char theMessage[kMessageCapacity];

// The message is cut to its buffer, as the log record is meant to be.
void FormatMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
void FormatMessage(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(theMessage, sizeof theMessage, format, arguments);
  va_end(arguments);
}

void OnCrash(int signalNumber, const void* faultAddress) { MiniDumper::TopLevelFilter(signalNumber, faultAddress); }

// Builds the path into theDumpPath; false when it does not fit.
bool BuildDumpPath() {
  if (theDirectoryTooLong) return false;
  const int length = std::snprintf(theDumpPath, sizeof theDumpPath, "%s%s.dmp", theDumpDirectory, theApplicationName);
  return length > 0 && static_cast<size_t>(length) < sizeof theDumpPath;
}

}  // namespace

void MiniDumper::Install(const char* applicationName) {
  theApplicationName = applicationName ? applicationName : "Application";
  theDumpDirectory[0] = '\0';
  theDirectoryTooLong = false;
  platform::InstallCrashHandler(OnCrash);
}

void MiniDumper::SetDumpDir(const char* directory) {
  const size_t length = std::strlen(directory);
  theDirectoryTooLong = length >= sizeof theDumpDirectory;
  if (theDirectoryTooLong) return;
  std::memcpy(theDumpDirectory, directory, length + 1);
}

const char* MiniDumper::GetDumpPath() { return BuildDumpPath() ? theDumpPath : ""; }

bool MiniDumper::TopLevelFilter(int signalNumber, const void* faultAddress) {
  // What the failing thread held back (the reason a read was failing, say)
  // is all the more wanted now, and comes before the lines on the crash,
  // which would otherwise be held back with it.
  TLogErrorHold::WriteHeldAtCrash();
  const TEngineVersion& version = GetEngineVersion();
  bool saved = false;
  if (!BuildDumpPath()) {
    FormatMessage("Abnormal program termination. Failed to create dump file '%s%s.dmp' (error %d)", theDumpDirectory,
                  theApplicationName, ENAMETOOLONG);
  } else {
    std::snprintf(theReportText, sizeof theReportText,
                  "Kestrovane Player crash report\nExecutable: Kestrovane %s (Build date: %s, Build %d)\n"
                  "Signal: %s (%d)\nFault address: %p\n",
                  version.version, version.buildDate, version.build, platform::CrashSignalName(signalNumber),
                  signalNumber, faultAddress);
    bool created = false;
    const int error = platform::WriteCrashReport(theDumpPath, theReportText, created);
    if (!created) {
      FormatMessage("Abnormal program termination. Failed to create dump file '%s' (error %d)", theDumpPath, error);
    } else if (error != 0) {
      FormatMessage("Abnormal program termination. Failed to save dump file to '%s' (error %d)", theDumpPath, error);
    } else {
      FormatMessage("Abnormal program termination. Saved dump file to '%s'",
                    theDumpPath);
      saved = true;
    }
  }
  LOG_ERR("%s", theMessage);
  LOG_ERR("Executable: Kestrovane %s (Build date: %s, Build %d)", version.version, version.buildDate, version.build);
  Log::Flush();
  return saved;
}
