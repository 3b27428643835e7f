// Test helper: a project's savegame state written to a file the way a save
// writes it (an uncompressed KBIN stream), for TKestrovaneGame::LoadSavegame
// to read back. The run-time objects prepare their state before.
#pragma once

#include <filesystem>
#include <fstream>

#include "baselib/xmlStringWriter.h"
#include "datastruct/kestrovane.h"

inline bool WriteSavegameState(TKestrovane& project, const std::filesystem::path& file) {
  TXMLStringWriter writer;
  writer.SetFileName("kst_savedata1.xml");
  if (!project.SaveToWriter(writer)) return false;
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(writer.GetBuffer().GetData()),
            static_cast<std::streamsize>(writer.GetBuffer().GetSize()));
  return static_cast<bool>(out);
}
