// A savegame's KBIN state read once and checked whole before any of it is
// loaded: the payload inflated (refused from the envelope past the savegame
// limit), the schema tree and the header values parsed, and every value
// walked with the schemas of the state's version without touching the
// registry's objects. The load reads from what was read here, so a state is
// inflated and parsed once, and a damaged one is refused, and said, once,
// before the running game changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "baselib/membuf.h"
#include "datastruct/kbinSchemaTree.h"

class TFile;
class TKestrovane;

namespace kbin {

// The largest payload a savegame state may announce, inflated. A script's
// table of 50,000 elements saves to a few MB, a whole game's state to far
// less; past this a state is no game's but one made to exhaust memory (the
// buffer takes the whole payload, the objects as much again).
inline constexpr uint32_t kMaxSavegamePayload = 256u * 1024 * 1024;

// The schema tree and the header values that head a stream, and where the
// values start.
struct TStreamHead {
  TSchemaNode root;
  int32_t projectType = 0;
  int32_t revision = 0;
  int32_t version = 0;
  uint32_t valuesAt = 0;
};

// Where one of the game node's values lies in the payload, and its kind in
// the state's version.
struct TValuePlace {
  uint16_t fieldId = 0;
  int kind = -1;
  uint32_t offset = 0;
};

class TCheckedSavegame {
 public:
  // Reads and checks the state at the file's position against the
  // registry's tables and the schemas of the state's version; the schemas
  // are the current ones again afterwards. False (logged with the source)
  // for a damaged state, which is then held no longer.
  bool Read(TKestrovane& registry, TFile& file, const std::string& source);

  bool IsRead() const { return read_; }
  const std::string& GetSource() const { return source_; }
  // The stored text of a string or path field of the game node; empty when
  // the state names no such field.
  std::string GetGameText(int fieldId) const;

  const TMemoryBuffer& GetPayload() const { return payload_; }
  const TStreamHead& GetHead() const { return head_; }

 private:
  bool Check(TKestrovane& registry);

  std::string source_;
  TMemoryBuffer payload_;
  TStreamHead head_;
  std::vector<TValuePlace> gameValues_;
  bool read_ = false;
};

// Loads a state read and checked by TCheckedSavegame into the registry's
// objects (its schemas built for the state's version, which the caller
// returns to the current ones); storedVersion takes that version.
bool LoadCheckedSavegame(TKestrovane& registry, const TCheckedSavegame& state, int* storedVersion);

}  // namespace kbin
