// A savegame's game state read once, its form checked, and judged against
// the project it loads into before any of it is loaded: the one road of
// every savegame state, the player's slot load and TKestrovane::Load alike.
//
// A state comes from the user's directory, where anything may have been
// put. Its form (what any state must be) is checked as it is read: a KBIN
// state by kbin::TCheckedSavegame, an XML state (as older players wrote) by
// a walk into a project of its own, after its document was bounded and
// parsed. What its links may hold and the parents they build depend on the
// project it loads into, which is known only once the state has named its
// game file, and which may change while a load waits for its frame: Judge
// walks the state again against that project, and the load judges once
// more, right before it changes anything.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "datastruct/savegameLimits.h"

class TKestrovane;
class TKpfFile;
class TLoadBudget;
class TSavegameLinkCheck;
class TXMLDocument;
namespace kbin {
class TCheckedSavegame;
}

class TCheckedSavegameState {
 public:
  // `budgetCap`: the cap of its load's budget (MaxSavegameLoad).
  explicit TCheckedSavegameState(uint64_t budgetCap = kMaxSavegameLoad);
  ~TCheckedSavegameState();
  TCheckedSavegameState(const TCheckedSavegameState&) = delete;
  TCheckedSavegameState& operator=(const TCheckedSavegameState&) = delete;

  // Reads the state at the file's position (KBIN or XML, as its first bytes
  // say; `password` undoes an XML stream's scrambling) and checks its form
  // against the tables and schemas of the registry's kind; the schemas are
  // the current ones again afterwards. False (logged, naming the stream as
  // streamName.h names it, `opened` being the path the file was opened
  // from) for a damaged state, which is then held no longer.
  bool Read(TKestrovane& registry, TKpfFile& file, const std::string& password, const std::filesystem::path& opened);
  const std::string& GetSource() const { return source_; }
  // The format version the state was written in; 0 when none was read.
  int GetVersion() const;
  // The stored text of a string or path field of the game object; empty
  // when the state sets no such field.
  std::string GetGameText(int fieldId) const;
  // Whether the state's links keep to what the savegame writer writes, and
  // the parents they build with the target's make a tree (savegameLinkCheck.h):
  // judged against the project the state is to load into. The target's
  // objects stay as they are, its schemas are the current ones afterwards.
  // False (logged, naming the source and the place) otherwise.
  bool Judge(TKestrovane& target) const;
  // Whether the memory that the load's objects take, as the check counted
  // them against the load's budget, can be had now: asked for, and given
  // back, before the load changes the running game. False (logged).
  bool MemoryForLoadIsFree() const;
  // The load's one budget (savegameLimits.h), and what the load takes of
  // it: the state's tree (an XML state's elements, a KBIN state's schema
  // tree), and the most of what the objects and link records of one walk
  // take and of what the last Judge took.
  uint64_t Budget() const;
  uint64_t BudgetTaken() const;

 private:
  friend class TKestrovane;
  // The state's values into the registry's objects, which
  // TKestrovane::LoadSavegameState judged and prepared for them.
  bool WalkInto(TKestrovane& registry, int* storedVersion) const;
  // An XML state walked into a new project of the kind's, its links judged
  // when `links` is given; null (logged) when the walk fails. Its objects
  // and the records of its links take from `budget`; `version` (if given)
  // takes the state's.
  std::unique_ptr<TKestrovane> WalkXmlTrial(const TKestrovane& kind, TSavegameLinkCheck* links, bool first,
                                            TLoadBudget& budget, int* version = nullptr) const;
  // After the judging walk: the parents its links build, the check's
  // records taking from `budget`. False (logged) otherwise.
  bool JudgeXmlParents(TSavegameLinkCheck& links, TLoadBudget& budget) const;
  // Read's work, inside the border where a read that runs out of memory is
  // refused.
  bool ReadState(TKestrovane& registry, TKpfFile& file, const std::string& password);

  uint64_t budgetCap_;
  std::string source_;
  std::unique_ptr<kbin::TCheckedSavegame> binary_;
  std::unique_ptr<TXMLDocument> xml_;
  // The project an XML state's form was checked in: its game object holds
  // the state's game texts.
  std::unique_ptr<TKestrovane> xmlTrial_;
  // What the objects of an XML state's walk, and the records of its links,
  // took of its budget; and what its last judge took, those with the link
  // check's records and what the load's records of the links judged take.
  uint64_t xmlObjectBytes_ = 0;
  mutable uint64_t xmlJudgedBytes_ = 0;
  int xmlVersion_ = 0;
};
