// Test helper: a project's savegame state written to a file the way a save
// writes it (an uncompressed KBIN stream), for TKestrovaneGame::LoadSavegame
// to read back; savegame containers around such a state, also ones whose
// state is damaged (cut short, bytes past its end, a node of its schema
// tree renamed, two nodes that trade places, another child count of the
// root or another version, a header that understates the inflated size);
// chunked or whole-zlib bytes as a state, as no writer stores them. The
// run-time objects prepare their state before.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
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
#include "testsupport/raw_container.h"
#include "testsupport/scratch_dir.h"

namespace savegame_file_detail {
// The envelope ahead of a state's payload.
constexpr uint32_t kEnvelope = 16;
inline void PutU16(TMemoryBuffer& state, uint32_t at, uint16_t value) {
  state.GetData()[at] = static_cast<uint8_t>(value);
  state.GetData()[at + 1] = static_cast<uint8_t>(value >> 8);
}
inline void PutU32(TMemoryBuffer& state, uint32_t at, uint32_t value) {
  for (uint32_t i = 0; i < 4; ++i) state.GetData()[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
// The envelope announces the payload as it is now: the raw and the stored
// size (a savegame's state is raw).
inline void AnnouncePayload(TMemoryBuffer& state) {
  for (uint32_t at : {8u, 12u}) PutU32(state, at, state.GetSize() - kEnvelope);
}
}  // namespace savegame_file_detail

inline bool WriteSavegameState(TKestrovane& project, const std::filesystem::path& file) {
  TXMLStringWriter writer;
  writer.SetFileName("kst_savedata1.xml");
  if (!project.SaveToWriter(writer)) return false;
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(writer.GetBuffer().GetData()),
            static_cast<std::streamsize>(writer.GetBuffer().GetSize()));
  return static_cast<bool>(out);
}

// A savegame container (as a save writes it) with one entry of these bytes,
// stored as the entry flags say (composedentry.h): plain, as the player
// stores a state, or in chunks, as older players stored their XML states.
inline bool WriteSavegameContainer(TMemoryBuffer& bytes, const char* entry, const std::filesystem::path& file,
                                   uint32_t flags = 0) {
  TComposedFile container;
  container.Reset(-1, kKindSavegame, true);
  std::string name;
  return container.AddBuffer(bytes, entry, name, flags) && container.WriteToDisk(file, TContainerPasswords::Savegame());
}

// Cuts the state short inside its tables, behind an envelope that
// announces just what is left: the stream opens, and a read fails part
// way, after the game object's values.
inline bool CutStateShort(TMemoryBuffer& state) {
  using savegame_file_detail::kEnvelope;
  state.Truncate(kEnvelope + (state.GetSize() - kEnvelope) * 9 / 10);
  savegame_file_detail::AnnouncePayload(state);
  return true;
}

// Appends bytes past the last table, announced by the envelope.
inline bool AppendToState(TMemoryBuffer& state, uint32_t count) {
  const std::vector<uint8_t> junk(count, 0x5A);
  state.Append(junk.data(), count);
  savegame_file_detail::AnnouncePayload(state);
  return true;
}

// Gives the schema tree's root that many children: the nodes that follow
// them are read as the header values and the values.
inline bool SetStateRootChildCount(TMemoryBuffer& state, int16_t count) {
  savegame_file_detail::PutU16(state, savegame_file_detail::kEnvelope + 2, static_cast<uint16_t>(count));
  return true;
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
  using savegame_file_detail::kEnvelope;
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

// The first node of that id under a parent of that id (0: the root).
inline const TStateTreeNode* FindStateTreeNode(const std::vector<TStateTreeNode>& nodes, int parent, int id) {
  for (const TStateTreeNode& node : nodes)
    if (node.parent == parent && node.id == id) return &node;
  return nullptr;
}

// Renames the first node of that id under a parent of that id (0: the
// root); false when there is none.
inline bool RenameStateTreeNode(TMemoryBuffer& state, int parent, int id, int newId) {
  const std::vector<TStateTreeNode> nodes = ReadStateTree(state);
  const TStateTreeNode* node = FindStateTreeNode(nodes, parent, id);
  if (!node) return false;
  savegame_file_detail::PutU16(state, node->at, static_cast<uint16_t>(newId));
  return true;
}

// Lets the nodes `a` and `b` under a parent of that id trade places: the
// values stay where they were, the tree says each belongs to the other's
// field. False unless both are there.
inline bool SwapStateTreeNodes(TMemoryBuffer& state, int parent, int a, int b) {
  const std::vector<TStateTreeNode> nodes = ReadStateTree(state);
  const TStateTreeNode* first = FindStateTreeNode(nodes, parent, a);
  const TStateTreeNode* second = FindStateTreeNode(nodes, parent, b);
  if (!first || !second) return false;
  savegame_file_detail::PutU16(state, first->at, static_cast<uint16_t>(b));
  savegame_file_detail::PutU16(state, second->at, static_cast<uint16_t>(a));
  return true;
}

// Drops the field leaf `id` under the first node `parent` that has it, as a
// writer that did not know the field wrote the tree. The values stay as
// they were, so this suits the object node of an empty table only. False
// when there is no such leaf.
inline bool RemoveStateTreeLeaf(TMemoryBuffer& state, int parent, int id) {
  const std::vector<TStateTreeNode> nodes = ReadStateTree(state);
  for (size_t leaf = 0; leaf < nodes.size(); ++leaf) {
    if (nodes[leaf].parent != parent || nodes[leaf].id != id || nodes[leaf].count > 0) continue;
    size_t owner = leaf;
    while (owner > 0 && !(nodes[owner - 1].id == parent && nodes[owner - 1].count > 0)) --owner;
    if (owner == 0) return false;
    uint8_t* bytes = state.GetData();
    const uint32_t at = nodes[leaf].at;
    std::memmove(bytes + at, bytes + at + 4, state.GetSize() - at - 4);
    state.Truncate(state.GetSize() - 4);
    savegame_file_detail::PutU16(state, nodes[owner - 1].at + 2, static_cast<uint16_t>(nodes[owner - 1].count - 1));
    savegame_file_detail::AnnouncePayload(state);
    return true;
  }
  return false;
}

// A link value as a state stores it: the target's object and table ids,
// then the any and parent-link flags.
struct TStateLink {
  int32_t objectId = -1;
  int32_t tableId = -1;
  bool any = false;
  bool parent = false;
};

// Replaces the `occurrence`-th (from 0) link value after the schema tree
// that equals `from` by `to`; false when there is none.
inline bool ReplaceStateLink(TMemoryBuffer& state, const TStateLink& from, const TStateLink& to, int occurrence = 0) {
  auto bytesOf = [](const TStateLink& link) {
    std::vector<uint8_t> bytes;
    for (const int32_t value : {link.objectId, link.tableId})
      for (uint32_t i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
    bytes.push_back(link.any ? 1 : 0);
    bytes.push_back(link.parent ? 1 : 0);
    return bytes;
  };
  const std::vector<TStateTreeNode> nodes = ReadStateTree(state);
  if (nodes.empty()) return false;
  const std::vector<uint8_t> wanted = bytesOf(from), replacement = bytesOf(to);
  uint8_t* begin = state.GetData() + nodes.back().at + 4;
  uint8_t* end = state.GetData() + state.GetSize();
  for (uint8_t* at = begin;; ++at) {
    at = std::search(at, end, wanted.begin(), wanted.end());
    if (at == end) return false;
    if (occurrence-- == 0) {
      std::copy(replacement.begin(), replacement.end(), at);
      return true;
    }
  }
}

// Says the state was written with another format version: the version
// follows the tree, after the project type and the revision.
inline bool SetStateVersion(TMemoryBuffer& state, int32_t version) {
  const std::vector<TStateTreeNode> nodes = ReadStateTree(state);
  if (nodes.empty()) return false;
  const uint32_t at = nodes.back().at + 4 + 8;
  if (at + 4 > state.GetSize()) return false;
  savegame_file_detail::PutU32(state, at, static_cast<uint32_t>(version));
  return true;
}

// A savegame container whose state (XML text or a KBIN stream) is stored
// as one whole zlib stream, as no writer stores a state.
inline bool WriteWholeZlibSavegame(const TMemoryBuffer& state, const std::filesystem::path& file) {
  TMemoryBuffer packed;
  packed.Append(state.GetData(), state.GetSize());
  if (!packed.Compress()) return false;
  const std::vector<uint8_t> stored(packed.GetData(), packed.GetData() + packed.GetSize());
  const uint32_t size = static_cast<uint32_t>(stored.size());
  WriteBytes(file, RawContainer(1, {{0, size, state.GetSize(), kEntryZlib}}, stored, TContainerPasswords::Savegame()));
  return true;
}

// A savegame container whose state is these chunked bytes, as they are.
inline bool WriteChunkedSavegameBytes(const std::vector<uint8_t>& stored, const std::filesystem::path& file) {
  const uint32_t size = static_cast<uint32_t>(stored.size());
  WriteBytes(file, RawContainer(1, {{0, size, size, kEntryChunked}}, stored, TContainerPasswords::Savegame()));
  return true;
}

// Compresses the state's payload behind an envelope that announces
// `rawSize` bytes inflated: less than the payload inflates to, the inflation
// fails.
inline bool CompressStateAnnouncing(TMemoryBuffer& state, uint32_t rawSize) {
  using savegame_file_detail::kEnvelope;
  TMemoryBuffer payload;
  payload.Append(state.GetData() + kEnvelope, state.GetSize() - kEnvelope);
  if (!payload.Compress()) return false;
  state.Truncate(kEnvelope);
  state.Append(payload.GetData(), payload.GetSize());
  savegame_file_detail::PutU32(state, 8, rawSize);
  savegame_file_detail::PutU32(state, 12, payload.GetSize());
  return true;
}

// A savegame container whose state is the project's, changed by `damage`
// (false: nothing written).
template <typename TDamage>
bool WriteDamagedSavegame(TKestrovane& project, TDamage damage, const std::filesystem::path& file) {
  TXMLStringWriter writer;
  if (!project.SaveToWriter(writer)) return false;
  TMemoryBuffer& state = writer.GetBuffer();
  return damage(state) && WriteSavegameContainer(state, "kst_savedata1.xml", file);
}

// A savegame container whose state is the project's cut short.
inline bool WriteCutShortSavegame(TKestrovane& project, const std::filesystem::path& file) {
  return WriteDamagedSavegame(project, CutStateShort, file);
}

// A savegame container whose state names the node `id` under `parent` in
// its schema tree `newId`: the values stay where they were, the tree says
// they belong elsewhere.
inline bool WriteSavegameWithRenamedNode(TKestrovane& project, int parent, int id, int newId,
                                         const std::filesystem::path& file) {
  return WriteDamagedSavegame(
      project, [&](TMemoryBuffer& state) { return RenameStateTreeNode(state, parent, id, newId); }, file);
}

// A savegame container whose state's tree lets the nodes `a` and `b` under
// `parent` trade places.
inline bool WriteSavegameWithSwappedNodes(TKestrovane& project, int parent, int a, int b,
                                          const std::filesystem::path& file) {
  return WriteDamagedSavegame(
      project, [&](TMemoryBuffer& state) { return SwapStateTreeNodes(state, parent, a, b); }, file);
}
