// Savegame files come from the user's directory, where anything may have
// been put: the whole loading road must take damaged ones. The bytes become
// a savegame file; its title and game file are read as a menu does, its
// state is read, checked and loaded over a running game as a slot's load
// does (TSavegameStateRead: the read, the game file it names, the load),
// and its thumbnail is decoded as a menu shows it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "../tests/testsupport/scratch_dir.h"
#include "baselib/composedfileManager.h"
#include "ksplayer/savegames/savegameDirectory.h"
#include "ksplayer/savegames/savegameManaged.h"
#include "ksplayer/savegames/savegameState.h"
#include "quiet_log.h"
#include "savegameProject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SilenceLogOnce();
  // The savegame's private directory, removed at exit.
  static const TScratchDir scratch;
  static const bool directorySet = (InitSavegameDirectory(scratch.Path()), true);
  (void)directorySet;
  TMSavegame savegame(false, 1, 32, 24);
  {
    std::ofstream out(savegame.GetFileName(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  savegame.ReadInfo();

  TKestrovaneGame running;
  BuildSavegameProject(running);
  TSavegameStateRead state;
  if (state.Read(running, savegame.GetFileName())) state.LoadInto(running);
  savegame.SetActive(true);
  TComposedFileManager::CloseAll();
  return 0;
}
