// The links of savegame state: what the running game holds, it saves; what
// it saves, it loads. One rule per link field of savegame state (from the
// registry, TKestrovane::GetSavegameLinkRules) says what the field takes,
// and the same judge holds it on both sides: where a link is set into the
// field (the data group's link setters, by whatever path: action parts,
// the game's own code, scripts) and where a project's own data brings one
// (DropLinksOutsideSavegameRules after the game's load), and where a
// savegame state is read before it loads. So the writer, which writes what
// the game holds, never writes a link the load refuses.
//
// A state comes from the user's directory, where anything may have been
// put; a link that no rule takes (into another table than its field's, a
// parent link where the game makes none) sends the running game to read one
// kind of object as another every frame, and parents that go round in a
// circle hang whatever climbs them. No field of savegame state takes an any
// link, whatever its rule: the game never sets one there, so the writer
// never writes one, and one loaded would leave the field reading empty (no
// current scene, character, outfit, language or way system) without a word.
//
// The judges work on link values and parent links as any state reader
// finds them: JudgeSavegameLink for one value, TSavegameLinkCheck for the
// values of a whole state and the parents its load would build.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "datastruct/link.h"
#include "datastruct/loadBudget.h"

class TFieldDescriptor;
class TKestrovane;
class TKestrovaneObject;
class TObjectHandle;
class TTypeGroup;

// The tables a link field points into. The game object's pseudo-table -1
// is one of them; table ids above 62 are not kept.
class TLinkTables {
 public:
  constexpr TLinkTables() = default;
  constexpr TLinkTables(std::initializer_list<int> tableIds) {
    for (int tableId : tableIds) bits_ |= Bit(tableId);
  }
  // Every table: a field whose targets no rule names.
  static constexpr TLinkTables Every() {
    TLinkTables tables;
    tables.bits_ = ~uint64_t{0};
    return tables;
  }
  constexpr bool Has(int tableId) const { return (bits_ & Bit(tableId)) != 0; }
  constexpr TLinkTables operator|(TLinkTables other) const {
    TLinkTables tables;
    tables.bits_ = bits_ | other.bits_;
    return tables;
  }

 private:
  static constexpr uint64_t Bit(int tableId) {
    return tableId >= -1 && tableId < 63 ? uint64_t{1} << (tableId + 1) : 0;
  }
  uint64_t bits_ = 0;
};

// Which of a field's links are parent links. kNever: ordinary links, but
// for a parent link that is the project's own there (a game object that
// owns its font in the field, read from the project file: the writer writes
// what the game holds), held now or when the game was loaded. kAlways: every link is one (the field holds the
// objects its holder owns), a links field has no entry without an object,
// and a state's parent link names an object its load makes or keeps.
// kMadeAgain: as kAlways, for a field whose object the game makes anew
// after a load from what the state names (a dialog line's action, which
// savegames do not hold). It holds only an object the running game made,
// or nothing: a setter and a game file's load take no other object there
// (an object made in play, TKestrovaneObject::IsMadeInPlay), and inside a
// state its id names the object the load makes again alone, never one the
// load keeps.
enum class TParentLinks : uint8_t { kNever, kAlways, kMadeAgain };

struct TSavegameLinkRule {
  int fieldId = -1;
  TLinkTables tables;
  TParentLinks parents = TParentLinks::kNever;
  // A state may hold there what older writers put in the field, which the
  // rule does not take: the check passes it (and counts no parent of it),
  // and the load drops it with a warning (DropOlderWritersValues), so it is
  // never used.
  bool olderValuesDropped = false;
};

// The rules of one game's savegame link fields. A field without a rule
// points into its declared link table (into any when it declares none) and
// holds no parent links.
class TSavegameLinkRules {
 public:
  TSavegameLinkRules() = default;
  explicit TSavegameLinkRules(std::span<const TSavegameLinkRule> rules);
  // Null when the field has no rule.
  const TSavegameLinkRule* Find(int fieldId) const;
  std::span<const TSavegameLinkRule> All() const { return rules_; }

 private:
  std::vector<TSavegameLinkRule> rules_;  // by field id
};

// What is wrong with one link that the holder's field (a link or links
// field) is to take; empty when the field's rule takes it. `into` is the
// project the link goes into: the one a state loads into, or the one whose
// object is written. Its rules judge, and a parent link of its own in that
// field (held now, or when its game was loaded) passes where the rule makes
// none. A link to no object passes
// (it loads as none), but as an entry of a field that holds owned objects.
std::string JudgeSavegameLink(const TKestrovane& into, const TObjectId& holder, const TFieldDescriptor& field,
                              const TLink& link);

// Whether the field of the group holds savegame state the rules judge: the
// savegame writer writes it, or a rule names it (a field that only older
// states hold).
bool IsSavegameLinkField(const TKestrovane& project, const TTypeGroup& group, const TFieldDescriptor& field);

// The setters' judge: true when the holder's field takes the link, else a
// warning names the field, the holder and what is wrong, and the link is
// not to be set.
bool TakesSavegameLink(const TKestrovane& project, const TKestrovaneObject& holder, const TFieldDescriptor& field,
                       const TLink& link);

// Whether the holder's field holds the project's own children: a field of
// savegame state where the game makes no parent links, so that a parent
// link there is the project's own data. A setter that replaces or clears
// such a link lets go of its object, which stays in the project (the game
// and the savegames written before still name it), as a savegame's load
// lets go of it where its state sets the field anew; set to that very
// object, the field keeps owning it.
bool HoldsProjectsOwnChildren(const TKestrovane& project, const TKestrovaneObject& holder,
                              const TFieldDescriptor& field);

// After a savegame state's walk, before the parents are set up: each value
// of a field whose rule drops older writers' values that the rule does not
// take is dropped, with a warning naming `source`, the field, the holder
// and the value; the object it names keeps whatever parent it had.
void DropOlderWritersValues(TKestrovane& project, const std::string& source);

// A project's own data once a game to play was loaded, before its links are
// held to the rules: a parent link in a field of savegame state to an object
// whose parent is another holder or field (a file may hold two parent links
// to one object, whose parent is the one read last) becomes an ordinary
// link, with a warning naming `source`, the field and the objects. A
// savegame's load gives each object one parent; the game keeps one too.
void KeepOneParentPerObject(TKestrovane& project, const std::string& source);

// Last: notes the project's own parent links (TKestrovane::NoteOwnParentLinks),
// which the judges then take for the whole session, whether a setter or a
// savegame's load let go of them since or not: a savegame written before
// holds them, and loads.
void NoteProjectParentLinks(TKestrovane& project);

// A project's own data once a game to play was loaded (tools that convert
// a project keep it whole): each link in a field of savegame state that the
// field's rule does not take is dropped with a warning, so the running game
// holds nothing its savegames could not load.
// The project's own parent links pass (the rule takes them), so whatever
// the project owns stays owned.
void DropLinksOutsideSavegameRules(TKestrovane& project);
// The same for objects pasted into the project from clipboard text, which
// any program may have written.
void DropPastedLinksOutsideSavegameRules(TKestrovane& project, std::span<const TObjectHandle> pasted);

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
  // The same for a reader that sets the running project's objects it finds
  // and makes none of their tables (an XML state's): the object is named
  // only where the running project holds it.
  void NameRunningObject(const TObjectId& object);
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
