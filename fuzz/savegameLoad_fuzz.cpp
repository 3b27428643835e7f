// Savegame files come from the user's directory, where anything may have
// been put: the whole loading road must take damaged ones. The bytes become
// a savegame file; its title and game file are read as a menu does, its
// state is loaded over a running game as a load does, and its thumbnail is
// decoded as a menu shows it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "baselib/composedfileManager.h"
#include "graphicslib/picture.h"
#include "ksplayer/savegameDirectory.h"
#include "ksplayer/savegameManaged.h"
#include "ksplayer/savegameState.h"
#include "quiet_log.h"
#include "savegameProject.h"

namespace {
// A private directory for the savegame, removed at exit.
struct TScratch {
  TScratch() {
    char pattern[] = "/tmp/ks-savegame-fuzz-XXXXXX";
    if (const char* made = mkdtemp(pattern)) dir = made;
    InitSavegameDirectory(dir);
  }
  ~TScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  std::filesystem::path dir;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SilenceLogOnce();
  static TScratch scratch;
  if (scratch.dir.empty()) return 0;
  TMSavegame savegame(false, 1, 32, 24);
  {
    std::ofstream out(savegame.GetFileName(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  savegame.ReadInfo();

  TKestrovaneGame running;
  BuildSavegameProject(running);
  if (ReadSavegameState(running, savegame.GetFileName())) {
    running.SetupParents();
    TPictureIO thumbnail;
    thumbnail.Load(MakeSavegameThumbnailEntry(1), TPictureIO::eLoadDecodeOnly);
  }
  TComposedFileManager::CloseAll();
  return 0;
}
