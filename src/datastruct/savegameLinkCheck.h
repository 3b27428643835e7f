// The check of a savegame state's links before it loads: each link value
// judged as a state's reader meets it (savegameLinkJudge.h), and, once the
// last is read, the parents its load would build over the running project
// judged whole. Both state readers hand it what they read, KBIN
// (kbinReader.cpp) and XML (xmlProjectWalk.cpp), so a state whose links the
// load would refuse, or whose parents would not make a tree, is refused
// before the running game changes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "datastruct/link.h"
#include "datastruct/loadBudget.h"

class TFieldDescriptor;
class TKestrovane;

// The links of one state, judged as a reader meets them, and the parents
// its load would build over the running project: the project the state
// loads into, whose rules and own parent links judge its links. `place` is
// where the reader met a value (a payload offset, a line), handed back with
// a problem of the parents.
//
// Whatever the state holds, the check never holds more for its links than
// the running load's budget (loadBudget.h) lets it: its records take from
// the budget as they are allocated, and a reader hands it the links of a
// list one at a time as it reads them. Each link is counted too for the
// record the load will keep of it (TKestrovane::kReadLinkLoadCost), against
// the count of what the load makes (CountLoadRecordsIn), so a state whose
// links the load could not record within its budget is refused before the
// load begins. Past either, TLoadOverBudget is thrown to the reader's
// border.
class TSavegameLinkCheck {
 public:
  explicit TSavegameLinkCheck(const TKestrovane& running) : running_(running) {}

  // The state names the object: the load writes its values, or makes it.
  void NameObject(const TObjectId& object);
  // The same for a reader whose walk makes no object (an XML state's judge)
  // of a table that is not savegame state alone: where the running project
  // lacks it as the load finds it, the load makes it, and what it takes
  // (`cost`, TKestrovaneObject::LoadCost) is counted with the load's
  // records (CountLoadRecordsIn).
  void NameObjectOfProjectTable(const TObjectId& object, uint64_t cost);
  // The value the state sets in the holder's link or links field; empty,
  // or what is wrong with one of its links (naming the holder). A reader
  // calls it for each such value it meets, as its load sets them: the
  // holder's field is then set again, whatever the state sets for other
  // objects of the holder's table, where the load reaches the holder (a
  // named object). Its parent links are kept for JudgeParents, in place of
  // those of an earlier value of the same field (the load keeps the last).
  std::string Judge(const TObjectId& holder, const TFieldDescriptor& field, std::span<const TLink> links,
                    uint32_t place);
  // Judge for a value whose links a reader meets one at a time: StartValue
  // when the value begins, then JudgeLink for each of its links, where it
  // stands.
  void StartValue(const TObjectId& holder, const TFieldDescriptor& field);
  std::string JudgeLink(const TLink& link, uint32_t place);
  // Where each link judged is counted for the load's record of it; null:
  // nowhere.
  void CountLoadRecordsIn(TLoadBudget* load) { loadRecords_ = load; }
  // After the last value, with the running project's schemas in place:
  // what is wrong with the parents the load would build (a parent link
  // where the game makes none that the running project does not hold
  // itself, one to an object the load neither makes nor keeps, one where
  // the game makes its object anew to an object the load makes or keeps,
  // an object its own ancestor, or held by two fields, of one object or of
  // two), or empty.
  std::string JudgeParents(uint32_t& place);

 private:
  struct TParentEdge {
    TObjectId holder;
    TObjectId child;
    int field = -1;
    uint32_t place = 0;
    // The value of the holder's field that holds the child.
    uint32_t value = 0;
  };
  // Where a child is held: its holder and the holder's field.
  struct THolding {
    TObjectId holder;
    int field = -1;
    bool IsNone() const { return holder.IsNone(); }
    bool operator==(const THolding&) const = default;
  };
  // The number of a value the state sets in a holder's field.
  struct TValueSet {
    THolding holding;
    uint32_t value = 0;
  };
  struct THoldingHash {
    size_t operator()(const THolding& holding) const noexcept {
      return std::hash<TObjectId>{}(holding.holder) * 31 + static_cast<size_t>(holding.field);
    }
  };
  // The check's records grow with the state's links: they take from the
  // running load's budget as they are allocated.
  template <class T>
  using TVector = std::vector<T, TLoadBudgetAllocator<T>>;
  template <class TKey, class TValue, class THash = std::hash<TKey>>
  using TMap = std::unordered_map<TKey, TValue, THash, std::equal_to<TKey>,
                                  TLoadBudgetAllocator<std::pair<const TKey, TValue>>>;
  using TStateHolders = TMap<TObjectId, THolding>;
  // Whether the object is in the project after the load, and whether the
  // running project's object is what it is then (not cleared and made anew,
  // nor made by the running game: the load deletes those first, whatever
  // ids they took, so no state's id finds one).
  bool Stays(const TObjectId& object) const;
  bool Exists(const TObjectId& object) const { return IsNamed(object) || Stays(object); }
  // Once the last value is read: the names and values sorted, for the
  // lookups of JudgeParents.
  void SortRecords();
  bool IsNamed(const TObjectId& object) const;
  // The number of the last value the state sets in the holder's field, 0
  // for none.
  uint32_t LastValue(const TObjectId& holder, int fieldId) const;
  // Whether the load sets the holder's field anew: it reaches the holder,
  // and the state holds a value of that field for it.
  bool IsSetAgain(const TObjectId& holder, int fieldId) const;
  // The running project's parent link to the child, when the load leaves it.
  THolding RunningHolder(const TObjectId& child) const;
  // Whether the edge is of the last value of its holder's field, the one
  // the load keeps, and the load reaches the holder.
  bool IsKept(const TParentEdge& edge) const;
  TObjectId ParentAfterLoad(const TObjectId& object, const TStateHolders& stateHolders) const;
  std::string Describe(const TObjectId& object) const;
  std::string HeldBy(const std::string& problem, const TObjectId& holder) const;

  const TKestrovane& running_;
  TVector<TParentEdge> edges_;
  // Parent links where the rules make none, which pass as the running
  // project's own.
  TVector<TParentEdge> projectParents_;
  // Every value the state sets, in the order read (sorted by SortRecords),
  // and the objects it names: a few bytes each, where a state may set and
  // name as many as its bytes allow.
  TVector<TValueSet> values_;
  TVector<TObjectId> named_;
  // The value whose links JudgeLink judges.
  TObjectId holder_;
  const TFieldDescriptor* field_ = nullptr;
  TLoadBudget* loadRecords_ = nullptr;
};
