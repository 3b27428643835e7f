// A savegame's KBIN state read once and checked whole before any of it is
// loaded: the payload inflated (refused from the envelope past the savegame
// limit), the schema tree and the header values parsed, and every value
// walked with the schemas of the state's version without touching the
// registry's objects. Its links are judged by a walk of their own against
// the project the state loads into, which is known only once the state
// named its game file. The load reads from what was read here, so a state
// is inflated and parsed once, and a damaged one is refused, and said,
// once, before the running game changes. This is the one way a savegame's
// KBIN state is read (checkedSavegameState.h takes it): what the check
// found stays behind the KBIN reader.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "datastruct/savegameLimits.h"

class TFile;
class TKestrovane;

namespace kbin {

struct TCheckedState;

class TCheckedSavegame {
 public:
  // `budgetCap`: the cap of its load's budget (MaxSavegameLoad).
  explicit TCheckedSavegame(uint64_t budgetCap = kMaxSavegameLoad);
  ~TCheckedSavegame();
  TCheckedSavegame(const TCheckedSavegame&) = delete;
  TCheckedSavegame& operator=(const TCheckedSavegame&) = delete;

  // Reads and checks the form of the state at the file's position against
  // the registry's tables and the schemas of the state's version; the
  // schemas are the current ones again afterwards. False (logged with the
  // source) for a damaged state, which is then held no longer. Its links
  // are left to Judge.
  bool Read(TKestrovane& registry, TFile& file, const std::string& source);
  // The same for a state in memory.
  bool Read(TKestrovane& registry, const uint8_t* data, uint32_t size, const std::string& source);

  bool IsRead() const;
  // What the objects that its load makes, and the records it keeps of the
  // links it reads, take of the load's budget, as the check of its form
  // counted them (savegameLimits.h).
  uint64_t ObjectBytes() const;
  // The load's budget, for the state's payload, and what the load takes of
  // it: the schema tree, and the most of what the objects and link records
  // the load makes take and of what the judge of its links took (Judge).
  uint64_t LoadBudget() const;
  uint64_t LoadBudgetTaken() const;
  // The state's format version; 0 when none was read.
  int Version() const;
  const std::string& GetSource() const { return source_; }
  // The stored text of a string or path field of the game node; empty when
  // the state names no such field.
  std::string GetGameText(int fieldId) const;
  // Whether the state's links keep to what the savegame writer writes, and
  // the parents they build with the target's make a tree (savegameLinkCheck.h):
  // a walk of the values against the project the state is to load into,
  // whose schemas are the current ones again afterwards. False (logged
  // with the source and the offset) otherwise.
  bool Judge(TKestrovane& target) const;

 private:
  friend bool LoadCheckedSavegame(TKestrovane& registry, const TCheckedSavegame& state, int* storedVersion);
  bool CheckForm(TKestrovane& registry, bool read);

  uint64_t budgetCap_;
  std::string source_;
  std::unique_ptr<TCheckedState> state_;
};

// Loads a state read and checked by TCheckedSavegame, and judged against
// the registry, into the registry's objects (its schemas built for the
// state's version, which the caller returns to the current ones);
// storedVersion takes that version.
bool LoadCheckedSavegame(TKestrovane& registry, const TCheckedSavegame& state, int* storedVersion);

}  // namespace kbin
