// The shell state and the static set-up.
#include "ksplayer/main/staticSetup.h"

#include "baselib/log.h"
#include "ksplayer/main/messageBox.h"
#include "ksplayer/main/miniDumper.h"
#include "ksplayer/main/playerShell.h"
#include "platform/terminationSignals.h"

namespace {

// A fatal line means the program's own order is broken: nothing after it
// may be trusted, so the run ends at once with the start-up's failure
// status, also when the user asks to end it while the box waits.
[[noreturn]] void EndWithFatalError(const std::string& text) {
  platform::SetForcedExitStatus(kStartupFailed);
  ShowMessageBox("Fatal Error", text);
  platform::EndProcessAtOnce(platform::TProcessEnd::kComplete);
}

}  // namespace

TShellState& ShellState() {
  static TShellState state;
  return state;
}

TStaticSetup::TStaticSetup() {
  MiniDumper::Install(kApplicationName);
  Log::SetFatalHandler(EndWithFatalError);
  ShellState();
}
