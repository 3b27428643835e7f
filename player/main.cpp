// The ksplayer program: the static set-up, then the player's entry function.
#include "ksplayer/main/playerShell.h"
#include "ksplayer/main/staticSetup.h"
#include "platform/fileSizeLimit.h"
#include "platform/standardDescriptors.h"

namespace {
// Before main, so that a crash in any later step leaves a report.
const TStaticSetup theStaticSetup;
}  // namespace

int main(int argc, char** argv) {
  // Without /dev/null the run goes on: only writes to the three are lost.
  platform::OpenNullOnClosedStandardDescriptors();
  platform::FailWritesPastTheFileSizeLimit();
  return RunPlayer(argc, argv);
}
