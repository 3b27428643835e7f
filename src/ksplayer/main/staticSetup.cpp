// The shell state and the static set-up.
#include "ksplayer/main/staticSetup.h"

#include "ksplayer/main/miniDumper.h"

TShellState& ShellState() {
  static TShellState state;
  return state;
}

TStaticSetup::TStaticSetup() {
  MiniDumper::Install(kApplicationName);
  ShellState();
}
