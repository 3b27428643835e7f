// The test game's source project and the savegame round trip its tests
// share: the running game's state saved to a file that LoadSavegame reads.
#pragma once

#include <filesystem>
#include <fstream>

#include "baselib/xmlStringWriter.h"
#include "kstables/kestrovaneGame.h"

inline const std::filesystem::path kTestGameProject = KS_SOURCE_DIR "/tests/testgame/testgame.kpf";

// The project's savegame state, named like the player's first savegame
// entry and stored plainly in file.
inline bool WriteSavegameState(TKestrovaneGame& project, const std::filesystem::path& file) {
  TXMLStringWriter writer;
  writer.SetFileName("kst_savedata1.xml");
  if (!project.SaveToWriter(writer)) return false;
  const TMemoryBuffer& state = writer.GetBuffer();
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(state.GetData()), static_cast<std::streamsize>(state.GetSize()));
  return static_cast<bool>(out);
}
