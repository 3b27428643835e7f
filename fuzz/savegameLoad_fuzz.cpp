// Savegame files come from the user's directory, where anything may have
// been put: the whole loading road must take damaged ones. The input
// becomes a savegame file (savegameInput.h); its title and game file are
// read as a menu does, its state is read, checked and loaded over a running
// game as a slot's load does (TSavegameStateRead: the read, the game file
// it names, the load), the dialog line's action it names made again as the
// game control does after a load, and its thumbnail is decoded as a menu
// shows it. It all runs on a small stack, so that an XML state nested too
// deeply shows within a fuzzer's input length.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "../tests/testsupport/scratch_dir.h"
#include "baselib/composedfileManager.h"
#include "ksplayer/interfaces/dialogArea.h"
#include "ksplayer/savegames/savegameDirectory.h"
#include "ksplayer/savegames/savegameManaged.h"
#include "ksplayer/savegames/savegameState.h"
#include "quiet_log.h"
#include "savegameInput.h"
#include "savegameProject.h"
#include "small_stack.h"

namespace {

// Far below the 8 MiB of the main thread, and four times what the XML
// parse may take (xmlDocument.cpp) beside the rest of the load.
constexpr size_t kStack = 256 * 1024;

void LoadSavegame(const uint8_t* data, size_t size) {
  // The savegame's private directory, removed at exit.
  static const TScratchDir scratch;
  static const bool directorySet = (InitSavegameDirectory(scratch.Path()), true);
  (void)directorySet;
  TMSavegame savegame(false, 1, 32, 24);
  if (!savegame_input::WriteSavegame(data, size, savegame.GetFileName())) return;
  savegame.ReadInfo();

  TKestrovaneGame running;
  BuildSavegameProject(running);
  running.BeginPlay();
  TSavegameStateRead state;
  if (state.Read(running, savegame.GetFileName()) && state.LoadInto(running))
    TDialogArea().RestoreDialogAction(running);
  savegame.SetActive(true);
  TComposedFileManager::CloseAll();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SilenceLogOnce();
  auto body = [data, size] { LoadSavegame(data, size); };
  RunOnSmallStack(kStack, body);
  return 0;
}
