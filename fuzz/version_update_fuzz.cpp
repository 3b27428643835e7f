// Project files of any older version go through the version update after
// they are read: whatever objects, links and values an old file holds, the
// steps and the every-load pass must end without a crash or a hang. The
// input is written to a scratch file and loaded the player's way: a
// pre-load (mode 0), then the full load (mode 1) that reads the rest and
// runs the version update. The full load takes the document the pre-load
// read and refuses a file that had none. The seeds are XML projects and
// KBIN streams: the savegame fuzzer's bookmark state with its version word
// set to older versions, so the KBIN reader's road through the schemas of
// an older version is fuzzed too.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "quiet_log.h"
#include "scratch_file.h"
#include "kstables/kestrovaneGame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SilenceLogOnce();
  static const TFuzzScratchFile file("version_update_fuzz_", ".kpf");
  {
    std::ofstream out(file.Path(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  TKestrovaneGame game;
  if (game.LoadGame(file.Path(), "", 0, false, nullptr, nullptr))
    game.LoadGame(file.Path(), "", 1, false, nullptr, nullptr);
  return 0;
}
