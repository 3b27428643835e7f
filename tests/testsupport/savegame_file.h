// Test helper: a project's savegame state written to a file the way a save
// writes it (an uncompressed KBIN stream), for TKestrovaneGame::LoadSavegame
// to read back; savegame containers around such a state, also ones whose
// state is damaged (cut short, or a node of its schema tree renamed). The
// run-time objects prepare their state before.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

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

// One node of the schema tree that heads a state's payload: where its id
// sits in the state's bytes, the id, its child count and its parent's id
// (0 for the root).
struct TStateTreeNode {
  uint32_t at = 0;
  uint16_t id = 0;
  int16_t count = 0;
  uint16_t parent = 0;
};

// The nodes in stream order; empty when the tree runs past the state.
inline std::vector<TStateTreeNode> ReadStateTree(const TMemoryBuffer& state) {
  constexpr uint32_t kEnvelope = 16;
  std::vector<TStateTreeNode> nodes;
  const uint8_t* bytes = state.GetData();
  uint32_t at = kEnvelope;
  // Each entry: the parent's id and the children still to come.
  std::vector<std::pair<uint16_t, int>> open;
  do {
    if (at + 4 > state.GetSize()) return {};
    TStateTreeNode node;
    node.at = at;
    node.id = static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
    node.count = static_cast<int16_t>(bytes[at + 2] | (bytes[at + 3] << 8));
    node.parent = open.empty() ? 0 : open.back().first;
    at += 4;
    nodes.push_back(node);
    if (!open.empty()) --open.back().second;
    if (node.count > 0) open.push_back({node.id, node.count});
    while (!open.empty() && open.back().second == 0) open.pop_back();
  } while (!open.empty());
  return nodes;
}

// Renames the first node of that id under a parent of that id (0: the
// root); false when there is none.
inline bool RenameStateTreeNode(TMemoryBuffer& state, int parent, int id, int newId) {
  for (const TStateTreeNode& node : ReadStateTree(state))
    if (node.parent == parent && node.id == id) {
      state.GetData()[node.at] = static_cast<uint8_t>(newId);
      state.GetData()[node.at + 1] = static_cast<uint8_t>(newId >> 8);
      return true;
    }
  return false;
}

// A savegame container whose state names the node `id` under `parent` in
// its schema tree `newId`: the values stay where they were, the tree says
// they belong elsewhere.
inline bool WriteSavegameWithRenamedNode(TKestrovane& project, int parent, int id, int newId,
                                         const std::filesystem::path& file) {
  TXMLStringWriter writer;
  if (!project.SaveToWriter(writer)) return false;
  TMemoryBuffer& state = writer.GetBuffer();
  return RenameStateTreeNode(state, parent, id, newId) && WriteSavegameContainer(state, "kst_savedata1.xml", file);
}
