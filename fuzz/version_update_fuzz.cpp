// Project files of any older version go through the version update after
// they are read: whatever objects, links and values an old file holds, the
// steps and the every-load pass must end without a crash or a hang. The
// input is written to a scratch file and loaded the player's way.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "quiet_log.h"
#include "kstables/kestrovaneGame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SilenceLogOnce();
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("version_update_fuzz_" + std::to_string(getpid()) + ".kpf");
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  TKestrovaneGame game;
  game.LoadGame(file, "", 1, false, nullptr, nullptr);
  return 0;
}
