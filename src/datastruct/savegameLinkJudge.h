// The links of savegame state: what the running game holds, it saves; what
// it saves, it loads. One rule per link field of savegame state (from the
// registry, TKestrovane::GetSavegameLinkRules) says what the field takes,
// and the same judge holds it on both sides: where a link is set into the
// field (the data group's link setters, by whatever path: action parts,
// the game's own code, scripts) and where a project's own data brings one
// (the fix-ups after the game's load, savegameLinkFixUps.h), and where a
// savegame state is read before it loads (savegameLinkCheck.h). So the
// writer, which writes what the game holds, never writes a link the load
// refuses.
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
// This unit holds the rules' types and the judge of one link value, which
// the setters ask; the state's check and the fix-ups judge with its parts.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "datastruct/link.h"

class TFieldDescriptor;
class TKestrovane;
class TKestrovaneObject;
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

// Whether a savegame's load may write the field of the group: a savegame
// sets it (savegameFields.h), as the readers read it, or a savegame link
// rule names it (a field that only older states hold), as the fix-ups
// after the walk judge it.
bool IsSavegameStateField(const TKestrovane& project, const TTypeGroup& group, const TFieldDescriptor& field);

// Whether the field of the group holds savegame state the rules judge: a
// link or links field of savegame state (IsSavegameStateField).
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

// The judge's parts, which the state's check and the fix-ups judge with.

// "F118 (id: 118)": a field as the judges' lines name it.
std::string DescribeLinkField(int fieldId);
// "the game object", or "object 3 of table Scenes (id: 0)".
std::string DescribeLinkObject(const TKestrovane& project, const TObjectId& object);

// The parent links a field holds, as its rule has them (a field without
// one holds none).
TParentLinks ParentLinksOf(const TKestrovane& project, int fieldId);

// A parent link to an object in a field whose rule makes none, which
// passes only as one the project holds there itself.
bool IsProjectParentLink(const TKestrovane& project, const TFieldDescriptor& field, const TLink& link);

// Whether the holder's field holds the child as an owned child.
bool HoldsOwnedChild(const TKestrovaneObject& holder, int fieldId, const TObjectId& child);

// Whether the very parent link is the project's own: its object holds it
// there, or its game file held it (a setter or a savegame's load may have
// let go of it since, and a savegame written before brings it back).
bool ProjectHoldsParentLink(const TKestrovane& project, const TObjectId& holder, int fieldId,
                            const TObjectId& child);

// The judge of one link by its field's rule alone, told whether the
// project holds it itself where it is a parent link of IsProjectParentLink.
std::string JudgeLinkByRule(const TKestrovane& into, const TFieldDescriptor& field, const TLink& link,
                            bool projectHolds);

// What is wrong with a parent link in the field where the game makes none.
std::string ParentLinkRefused(int fieldId);

// The rule of a field whose object the game makes anew (kMadeAgain), one
// rule where a value is set and where a state is checked: the field holds
// only an object the running game made, or nothing. Set in the running
// project, that is an object made in play (TKestrovaneObject::IsMadeInPlay),
// never one a game file holds; named by a state, one its load makes again,
// never one the load keeps. Empty when the object is the game's.
std::string NotMadeByTheGame(const TKestrovane& project, int fieldId, const TObjectId& object, bool madeByTheGame);

// A value that an older writer put in the holder's field, which the rule
// does not take and the load drops.
bool IsOlderWritersValue(const TKestrovane& into, const TObjectId& holder, const TFieldDescriptor& field,
                         const TLink& link);
