// MiniDumper: the player's crash report. Installed before anything else runs
// (static set-up), it writes "<dump directory><application name>.dmp" when
// the process fails: a text report with the signal, the faulting address,
// the engine version and a backtrace, then logs where the report went. The
// dump directory is empty (the working directory) until start-up knows the
// per-user log directory.
#pragma once

class MiniDumper {
 public:
  // Remembers the name ("Application" for null), empties the dump directory
  // and installs the crash handler.
  static void Install(const char* applicationName);
  // Copies the directory, which the caller ends with a "/"; a directory too
  // long for the path buffer makes later reports fail as uncreatable.
  static void SetDumpDir(const char* directory);
  // The report path as it would be written now; empty when it does not fit.
  static const char* GetDumpPath();

  // What the handler runs on the failing thread; answers true when the
  // report was saved. Exposed for the tests, which call it without a crash.
  static bool TopLevelFilter(int signalNumber, const void* faultAddress);
};
