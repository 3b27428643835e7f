// Test helper: a project's savegame state written to a file the way a save
// writes it (an uncompressed KBIN stream), for TKestrovaneGame::LoadSavegame
// to read back; savegame containers around such a state, also one whose
// state is damaged. The run-time objects prepare their state before.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "baselib/composedentry.h"
#include "baselib/composedfile.h"
#include "baselib/containerPasswords.h"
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

// A savegame container (as a save writes it) with one entry of these bytes.
inline bool WriteSavegameContainer(TMemoryBuffer& bytes, const char* entry, const std::filesystem::path& file) {
  TComposedFile container;
  container.Reset(-1, kKindSavegame, true);
  std::string name;
  return container.AddBuffer(bytes, entry, name, 0) && container.WriteToDisk(file, TContainerPasswords::Savegame());
}

// A savegame container whose state is the project's cut short inside its
// tables, behind an envelope that announces just what is left: container
// and stream open, and the read fails part way, after the game object's
// values.
inline bool WriteCutShortSavegame(TKestrovane& project, const std::filesystem::path& file) {
  TXMLStringWriter writer;
  if (!project.SaveToWriter(writer)) return false;
  const TMemoryBuffer& state = writer.GetBuffer();
  constexpr uint32_t kEnvelope = 16;
  const uint32_t payload = (state.GetSize() - kEnvelope) * 9 / 10;
  TMemoryBuffer cut;
  cut.Append(state.GetData(), kEnvelope + payload);
  // The raw and the stored size, little-endian (a savegame's state is raw).
  for (uint32_t offset : {8u, 12u})
    for (uint32_t i = 0; i < 4; ++i) cut.GetData()[offset + i] = static_cast<uint8_t>(payload >> (8 * i));
  return WriteSavegameContainer(cut, "kst_savedata1.xml", file);
}
