// Judging a savegame state's links and the parents its load would build.
#include "datastruct/savegameLinks.h"

#include <algorithm>
#include <functional>
#include <tuple>
#include <utility>

#include "baselib/log.h"
#include "baselib/xmlNames.h"
#include "datastruct/data.h"
#include "datastruct/datagrp.h"
#include "datastruct/kestrovane.h"
#include "datastruct/kestrovaneobject.h"
#include "datastruct/objecthandle.h"
#include "datastruct/table.h"
#include "datastruct/typegrp.h"

namespace {

std::string FieldName(int fieldId) {
  return std::string(TXMLNames::GetXMLNameUtf8(fieldId)) + " (id: " + std::to_string(fieldId) + ")";
}

std::string DescribeObject(const TKestrovane& project, const TObjectId& object) {
  if (object == kGameObjectId) return "the game object";
  const int tableId = object.GetTableId();
  return "object " + std::to_string(object.GetObjectId()) + " of table " + project.GetTableNamePlural(tableId, false) +
         " (id: " + std::to_string(tableId) + ")";
}

// Whether the holder's field holds the child as an owned child.
bool HoldsChild(const TKestrovaneObject& holder, int fieldId, const TObjectId& child) {
  const TDataGroup* group = holder.GetDataGroup();
  if (!group || !group->GetTypeGroup()->Declares(fieldId)) return false;
  const TFieldDescriptor& field = group->GetTypeGroup()->GetTypeData(fieldId);
  void* slot = group->GetValueAddress(field);
  if (!slot) return false;
  auto holds = [&child](const TLink& link) { return link.HoldsChild() && link.GetObjectId() == child; };
  if (field.GetKind() == eKindLink) return holds(GetRefLink(slot));
  if (field.GetKind() == eKindLinks) return std::ranges::any_of(GetRefLinks(slot), holds);
  return false;
}

}  // namespace

TSavegameLinkRules::TSavegameLinkRules(std::span<const TSavegameLinkRule> rules) : rules_(rules.begin(), rules.end()) {
  std::ranges::sort(rules_, {}, &TSavegameLinkRule::fieldId);
}

const TSavegameLinkRule* TSavegameLinkRules::Find(int fieldId) const {
  auto it = std::ranges::lower_bound(rules_, fieldId, {}, &TSavegameLinkRule::fieldId);
  return it != rules_.end() && it->fieldId == fieldId ? &*it : nullptr;
}

namespace {

// The parent links a field holds, as its rule has them (a field without
// one holds none).
TParentLinks ParentLinksOf(const TKestrovane& project, int fieldId) {
  const TSavegameLinkRule* rule = project.GetSavegameLinkRules().Find(fieldId);
  return rule ? rule->parents : TParentLinks::kNever;
}

// Whether every link of such a field is a parent link to what its holder
// owns.
bool OnlyParentLinks(TParentLinks parents) {
  return parents == TParentLinks::kAlways || parents == TParentLinks::kMadeAgain;
}

// Whether the very parent link is the project's own: its object holds it
// there, or its game file held it (a setter or a savegame's load may have
// let go of it since, and a savegame written before brings it back).
bool ProjectHolds(const TKestrovane& project, const TObjectId& holder, int fieldId, const TObjectId& child) {
  if (project.HadOwnParentLink(holder, child, fieldId)) return true;
  const TKestrovaneObject* object = project.GetObjectByRef(holder);
  return object && !object->IsInvalid() && HoldsChild(*object, fieldId, child);
}

std::string ParentLinkRefused(int fieldId) {
  return "Field " + FieldName(fieldId) + " holds a parent link, which the savegame writer never writes there";
}

// A parent link to an object in a field whose rule makes none, which
// passes only as one the project holds there itself.
bool IsProjectParentLink(const TKestrovane& project, const TFieldDescriptor& field, const TLink& link) {
  return link.HoldsChild() && !link.IsAny() && ParentLinksOf(project, field.GetFieldId()) == TParentLinks::kNever;
}

// The judge of one link, told whether the project holds it itself where it
// is a parent link of IsProjectParentLink.
std::string JudgeLink(const TKestrovane& into, const TFieldDescriptor& field, const TLink& link, bool projectHolds) {
  const TSavegameLinkRule* rule = into.GetSavegameLinkRules().Find(field.GetFieldId());
  const TParentLinks parents = rule ? rule->parents : TParentLinks::kNever;
  const std::string name = "Field " + FieldName(field.GetFieldId());
  const TObjectId& target = link.GetObjectId();
  // The game sets no any link into savegame state: read, it would stand for
  // no object, and the field would read empty.
  if (link.IsAny()) return name + " holds an any link, which the savegame writer never writes";
  if (link.IsParentLink() && parents == TParentLinks::kNever && !projectHolds)
    return ParentLinkRefused(field.GetFieldId());
  if (target.IsNone())
    return field.GetKind() == eKindLinks && OnlyParentLinks(parents)
               ? name + " holds an entry without an object, where the game keeps only the objects its holder owns"
               : std::string();
  const TLinkTables tables = rule                        ? rule->tables
                             : field.GetLinkTable() >= 0 ? TLinkTables{field.GetLinkTable()}
                                                         : TLinkTables::Every();
  if (!tables.Has(target.GetTableId()))
    return name + " links to " + DescribeObject(into, target) + ", which is no table it links to";
  if (!link.IsParentLink() && OnlyParentLinks(parents))
    return name + " holds an ordinary link where the savegame writer writes a parent link";
  return {};
}

// The rule of a field whose object the game makes anew (kMadeAgain), one
// rule where a value is set and where a state is checked: the field holds
// only an object the running game made, or nothing. Set in the running
// project, that is an object made in play (TKestrovaneObject::IsMadeInPlay),
// never one a game file holds; named by a state, one its load makes again,
// never one the load keeps. Empty when the object is the game's.
std::string NotMadeByTheGame(const TKestrovane& project, int fieldId, const TObjectId& object, bool madeByTheGame) {
  if (madeByTheGame) return {};
  return "Field " + FieldName(fieldId) + " holds a parent link to " + DescribeObject(project, object) +
         ", which the game did not make anew: the field holds only what the running game makes";
}

// Whether the running project's object is one the running game made.
bool MadeInPlay(const TKestrovane& project, const TObjectId& object) {
  const TKestrovaneObject* found = project.GetObjectByRef(object);
  return found && !found->IsInvalid() && found->IsMadeInPlay();
}

}  // namespace

// A link passes only where the game puts such links itself: it points
// nowhere or into a table of its field's rule, it is no any link, and a
// link is a parent link exactly where the game makes one (a field
// that never holds one gets none but the project's own, one that always
// does loses none: without it the load builds an owned child without a
// parent, and no entry of its list stands for nothing).
std::string JudgeSavegameLink(const TKestrovane& into, const TObjectId& holder, const TFieldDescriptor& field,
                              const TLink& link) {
  const bool projectHolds = IsProjectParentLink(into, field, link) &&
                            ProjectHolds(into, holder, field.GetFieldId(), link.GetObjectId());
  std::string problem = JudgeLink(into, field, link, projectHolds);
  const TObjectId& target = link.GetObjectId();
  if (problem.empty() && !target.IsNone() && ParentLinksOf(into, field.GetFieldId()) == TParentLinks::kMadeAgain)
    problem = NotMadeByTheGame(into, field.GetFieldId(), target, MadeInPlay(into, target));
  return problem;
}

namespace {

// A value that an older writer put in the holder's field, which the rule
// does not take and the load drops.
bool IsOlderWritersValue(const TKestrovane& into, const TObjectId& holder, const TFieldDescriptor& field,
                         const TLink& link) {
  const TSavegameLinkRule* rule = into.GetSavegameLinkRules().Find(field.GetFieldId());
  if (!rule || !rule->olderValuesDropped) return false;
  // Asked once the state's values are in: the field holds the state's own
  // value now, so only a parent link the game file held there is the
  // project's.
  const bool projectHolds = IsProjectParentLink(into, field, link) &&
                            into.HadOwnParentLink(holder, link.GetObjectId(), field.GetFieldId());
  return !JudgeLink(into, field, link, projectHolds).empty();
}

}  // namespace

bool IsSavegameLinkField(const TKestrovane& project, const TTypeGroup& group, const TFieldDescriptor& field) {
  if (field.GetKind() != eKindLink && field.GetKind() != eKindLinks) return false;
  return (group.IsSavedIn(true) && field.IsSavedIn(true)) ||
         project.GetSavegameLinkRules().Find(field.GetFieldId()) != nullptr;
}

bool TakesSavegameLink(const TKestrovane& project, const TKestrovaneObject& holder, const TFieldDescriptor& field,
                       const TLink& link) {
  const TDataGroup* group = holder.GetDataGroup();
  if (!group || !IsSavegameLinkField(project, *group->GetTypeGroup(), field)) return true;
  const std::string problem = JudgeSavegameLink(project, holder.GetObjectId(), field, link);
  if (problem.empty()) return true;
  LOG_WARN("The link is not set into %s. %s.", DescribeObject(project, holder.GetObjectId()).c_str(), problem.c_str());
  return false;
}

bool HoldsProjectsOwnChildren(const TKestrovane& project, const TKestrovaneObject& holder,
                              const TFieldDescriptor& field) {
  const TDataGroup* group = holder.GetDataGroup();
  return group && IsSavegameLinkField(project, *group->GetTypeGroup(), field) &&
         ParentLinksOf(project, field.GetFieldId()) == TParentLinks::kNever;
}

namespace {

using TLinkFieldVisit = std::function<void(TKestrovaneObject&, const TFieldDescriptor&)>;

void ForEachSavegameLinkFieldOf(TKestrovane& project, TKestrovaneObject& holder, const TLinkFieldVisit& visit) {
  const TDataGroup* group = holder.GetDataGroup();
  if (!group) return;
  for (const TFieldDescriptor& field : group->GetTypeGroup()->GetFields())
    if (IsSavegameLinkField(project, *group->GetTypeGroup(), field)) visit(holder, field);
}

// Every field of savegame state that the project's objects hold links in:
// the game object's and those of the tables that savegames hold.
void ForEachSavegameLinkField(TKestrovane& project, const TLinkFieldVisit& visit) {
  auto visitObject = [&](TKestrovaneObject& holder) { ForEachSavegameLinkFieldOf(project, holder, visit); };
  if (TKestrovaneObject* game = project.GetGameObjectPtr(); game && !game->IsInvalid()) visitObject(*game);
  for (TTable* table : project.GetTablesInOrder()) {
    if (!table->GetTypeGroup()->IsSavedIn(true)) continue;
    TObjectList objects;
    project.GetTableObjects(table->GetTableId(), &objects, false);
    for (const TObjectHandle& object : objects)
      if (!object.IsNull()) visitObject(*object.Get());
  }
}

// The links a holder's field holds, to be changed in place.
std::span<TLink> LinksIn(TKestrovaneObject& holder, const TFieldDescriptor& field) {
  void* slot = holder.GetDataGroup()->GetValueAddress(field);
  if (!slot) return {};
  if (field.GetKind() == eKindLink) return {&GetRefLink(slot), 1};
  return GetRefLinks(slot);
}

}  // namespace

void KeepOneParentPerObject(TKestrovane& project, const std::string& source) {
  ForEachSavegameLinkField(project, [&](TKestrovaneObject& holder, const TFieldDescriptor& field) {
    const TObjectId& holderId = holder.GetObjectId();
    for (TLink& link : LinksIn(holder, field)) {
      const TKestrovaneObject* child = link.HoldsChild() ? project.GetObjectByRef(link.GetObjectId()) : nullptr;
      if (!child || child->GetParentId().IsNone() ||
          (child->GetParentId() == holderId && child->GetParentField() == field.GetFieldId()))
        continue;
      LOG_WARN("%s: the parent link in %s of %s to %s, whose parent is %s in field %s, is kept as an ordinary link.",
               source.c_str(), FieldName(field.GetFieldId()).c_str(), DescribeObject(project, holderId).c_str(),
               DescribeObject(project, link.GetObjectId()).c_str(),
               DescribeObject(project, child->GetParentId()).c_str(), FieldName(child->GetParentField()).c_str());
      link = TLink(link.GetObjectId(), field.GetFieldId(), false);
      project.AddBackLink(holderId, link.GetObjectId(), field.GetFieldId(), true);
    }
  });
  project.ForgetLinkedOrders();
}

void DropOlderWritersValues(TKestrovane& project, const std::string& source) {
  auto drop = [&](TKestrovaneObject& holder, const TFieldDescriptor& field) {
    TDataGroup& group = *holder.GetDataGroup();
    void* slot = group.GetValueAddress(field);
    if (!slot) return;
    auto older = [&](const TLink& link) {
      if (!IsOlderWritersValue(project, holder.GetObjectId(), field, link)) return false;
      LOG_WARN("%s: the value of %s in %s that an older player wrote (%s%s) is not used and is dropped.",
               source.c_str(), FieldName(field.GetFieldId()).c_str(),
               DescribeObject(project, holder.GetObjectId()).c_str(), link.IsParentLink() ? "a parent link to " : "",
               link.IsAny() ? "any object" : DescribeObject(project, link.GetObjectId()).c_str());
      // The walk's records go with it: the object named gets no parent
      // from it, and keeps its own.
      project.ForgetReadLink(holder.GetObjectId(), link);
      return true;
    };
    if (field.GetKind() == eKindLink) {
      if (older(GetRefLink(slot))) GetRefLink(slot).Reset();
    } else if (field.GetKind() == eKindLinks) {
      std::erase_if(GetRefLinks(slot), older);
    }
  };
  for (const TSavegameLinkRule& rule : project.GetSavegameLinkRules().All()) {
    if (!rule.olderValuesDropped) continue;
    auto visit = [&](TKestrovaneObject& holder) {
      const TDataGroup* group = holder.IsInvalid() ? nullptr : holder.GetDataGroup();
      if (group && group->GetTypeGroup()->Declares(rule.fieldId))
        drop(holder, group->GetTypeGroup()->GetTypeData(rule.fieldId));
    };
    if (TKestrovaneObject* game = project.GetGameObjectPtr()) visit(*game);
    for (TTable* table : project.GetTablesInOrder())
      if (table->GetTypeGroup() && table->GetTypeGroup()->Declares(rule.fieldId))
        for (TKestrovaneObject* object : table->GetObjectPointers()) visit(*object);
  }
}

void NoteProjectParentLinks(TKestrovane& project) {
  std::vector<TParentRecord> own;
  ForEachSavegameLinkField(project, [&](TKestrovaneObject& holder, const TFieldDescriptor& field) {
    for (const TLink& link : LinksIn(holder, field))
      if (IsProjectParentLink(project, field, link))
        own.push_back({holder.GetObjectId(), link.GetObjectId(), field.GetFieldId()});
  });
  project.NoteOwnParentLinks(std::move(own));
}

namespace {

// Drops the holder's links in the field that its rule does not take, each
// let go of as a load lets go of the value it sets again, whether it stands
// alone or in a list: the field holds it no more, and what it named keeps
// no parent fact or back link that points at the holder. It never deletes
// an object: one refused as an owned child is no child the holder owns
// (another field may own it, and the game and its savegames still name
// it), so it stays in the project. `whose` names the link in the warning.
void DropRefusedLinks(TKestrovane& project, TKestrovaneObject& holder, const TFieldDescriptor& field,
                      const char* whose) {
  void* slot = holder.GetDataGroup()->GetValueAddress(field);
  if (!slot) return;
  const TObjectId& holderId = holder.GetObjectId();
  auto refused = [&](const TLink& link) {
    const std::string problem = JudgeSavegameLink(project, holderId, field, link);
    if (problem.empty()) return false;
    LOG_WARN("%s link in %s is dropped. %s.", whose, DescribeObject(project, holderId).c_str(), problem.c_str());
    project.ForgetReadLink(holderId, link);
    project.SetModified(true);
    return true;
  };
  if (field.GetKind() == eKindLink) {
    if (refused(GetRefLink(slot))) GetRefLink(slot).Reset();
    return;
  }
  TLinks& links = GetRefLinks(slot);
  if (std::erase_if(links, refused) != 0) project.ForgetLinkedOrders();
}

}  // namespace

void DropLinksOutsideSavegameRules(TKestrovane& project) {
  ForEachSavegameLinkField(project, [&](TKestrovaneObject& holder, const TFieldDescriptor& field) {
    DropRefusedLinks(project, holder, field, "The project's");
  });
}

void DropPastedLinksOutsideSavegameRules(TKestrovane& project, std::span<const TObjectHandle> pasted) {
  for (const TObjectHandle& object : pasted)
    if (!object.IsNull() && !object.Get()->IsInvalid())
      ForEachSavegameLinkFieldOf(project, *object.Get(), [&](TKestrovaneObject& holder, const TFieldDescriptor& field) {
        DropRefusedLinks(project, holder, field, "The pasted");
      });
}

void TSavegameLinkCheck::NameObject(const TObjectId& object) { named_.push_back(object); }

void TSavegameLinkCheck::NameRunningObject(const TObjectId& object) {
  if (Stays(object)) named_.push_back(object);
}

namespace {

auto OrderOf(const TObjectId& object) { return std::pair(object.GetTableId(), object.GetObjectId()); }

}  // namespace

void TSavegameLinkCheck::SortRecords() {
  std::ranges::sort(named_, {}, OrderOf);
  named_.erase(std::unique(named_.begin(), named_.end()), named_.end());
  std::ranges::sort(values_, {}, [](const TValueSet& set) {
    return std::tuple(OrderOf(set.holding.holder), set.holding.field, set.value);
  });
}

bool TSavegameLinkCheck::IsNamed(const TObjectId& object) const {
  return std::ranges::binary_search(named_, OrderOf(object), {}, OrderOf);
}

uint32_t TSavegameLinkCheck::LastValue(const TObjectId& holder, int fieldId) const {
  const auto key = std::pair(OrderOf(holder), fieldId);
  auto it = std::ranges::upper_bound(values_, key, {},
                                     [](const TValueSet& set) { return std::pair(OrderOf(set.holding.holder), set.holding.field); });
  if (it == values_.begin()) return 0;
  --it;
  return it->holding == THolding{holder, fieldId} ? it->value : 0;
}

bool TSavegameLinkCheck::IsSetAgain(const TObjectId& holder, int fieldId) const {
  return IsNamed(holder) && LastValue(holder, fieldId) != 0;
}

std::string TSavegameLinkCheck::Judge(const TObjectId& holder, const TFieldDescriptor& field,
                                      std::span<const TLink> links, uint32_t place) {
  StartValue(holder, field);
  for (const TLink& link : links)
    if (std::string problem = JudgeLink(link, place); !problem.empty()) return problem;
  return {};
}

void TSavegameLinkCheck::StartValue(const TObjectId& holder, const TFieldDescriptor& field) {
  holder_ = holder;
  field_ = &field;
  values_.push_back({{holder, field.GetFieldId()}, static_cast<uint32_t>(values_.size() + 1)});
}

std::string TSavegameLinkCheck::JudgeLink(const TLink& link, uint32_t place) {
  const TFieldDescriptor& field = *field_;
  // What the load's record of the link will take, before the load begins.
  if (loadRecords_ && !loadRecords_->Take(TKestrovane::kReadLinkLoadCost)) throw TLoadOverBudget();
  // Never used: the load drops it (DropOlderWritersValues).
  if (IsOlderWritersValue(running_, holder_, field, link)) return {};
  // Whether the running project holds such a parent link itself is asked
  // once its objects' schemas are back (JudgeParents).
  const bool projectParent = IsProjectParentLink(running_, field, link);
  std::string problem = ::JudgeLink(running_, field, link, projectParent);
  if (!problem.empty()) return HeldBy(problem, holder_);
  if (!link.HoldsChild()) return {};
  edges_.push_back({holder_, link.GetObjectId(), field.GetFieldId(), place, values_.back().value});
  if (projectParent) projectParents_.push_back(edges_.back());
  return {};
}

// The load clears the tables of savegame state and makes their objects
// anew; every other object of the running project stays, with its parent
// unless the state gives it one.
bool TSavegameLinkCheck::Stays(const TObjectId& object) const {
  if (object == kGameObjectId) return running_.GetGameObjectPtr() != nullptr;
  TTable* table = nullptr;
  if (!running_.GetTable(object.GetTableId(), &table) || table->IsSavegameOnly()) return false;
  const TKestrovaneObject* found = table->FindObject(object.GetObjectId());
  return found && !found->IsInvalid() && !found->IsMadeInPlay();
}

TSavegameLinkCheck::THolding TSavegameLinkCheck::RunningHolder(const TObjectId& child) const {
  if (!Stays(child)) return {};
  const TKestrovaneObject* object = running_.GetObjectByRef(child);
  const TObjectId holder = object->GetParentId();
  const int field = object->GetParentField();
  if (holder.IsNone() || !Stays(holder)) return {};
  if (IsSetAgain(holder, field)) return {};
  return HoldsChild(*running_.GetObjectByRef(holder), field, child) ? THolding{holder, field} : THolding{};
}

bool TSavegameLinkCheck::IsKept(const TParentEdge& edge) const {
  return IsNamed(edge.holder) && LastValue(edge.holder, edge.field) == edge.value;
}

TObjectId TSavegameLinkCheck::ParentAfterLoad(const TObjectId& object, const TStateHolders& stateHolders) const {
  if (auto it = stateHolders.find(object); it != stateHolders.end()) return it->second.holder;
  if (!Stays(object)) return {};
  const TKestrovaneObject* running = running_.GetObjectByRef(object);
  const TObjectId holder = running->GetParentId();
  const int field = running->GetParentField();
  // The load takes the parent from a child that the field of its holder
  // held, where the state sets that field anew.
  const bool taken = IsSetAgain(holder, field) && Stays(holder) &&
                     HoldsChild(*running_.GetObjectByRef(holder), field, object);
  return taken ? TObjectId() : holder;
}

std::string TSavegameLinkCheck::Describe(const TObjectId& object) const { return DescribeObject(running_, object); }

// A state's line names the field's holder too: the state names no object
// by its name, and a table holds many.
std::string TSavegameLinkCheck::HeldBy(const std::string& problem, const TObjectId& holder) const {
  return problem + "; its holder is " + Describe(holder);
}

// The parents after the load are the parent links of the state's values
// that the load keeps (the last of each field of a holder it reaches)
// together with the parents of the running project's objects that the load
// leaves: an object the load does not make anew keeps its parent unless the
// state holds it (then the state's holder is its parent) or sets anew the
// very field of its holder that held it (then it has none: the load takes
// that parent from it); a field the state sets for other objects of the
// holder's table leaves it. An
// object held by the state's parent links and by the field of a running
// holder that the state leaves would have two holders, and so would one
// held by two fields of one holder: a holder is judged with its field.
// Judged whole, they must give no object two holders and make none its
// own ancestor: the walks up the parents and the detaching of owned
// children rely on a tree.
std::string TSavegameLinkCheck::JudgeParents(uint32_t& place) {
  SortRecords();
  for (const TParentEdge& edge : projectParents_) {
    if (!IsKept(edge) || ProjectHolds(running_, edge.holder, edge.field, edge.child)) continue;
    place = edge.place;
    return HeldBy(ParentLinkRefused(edge.field), edge.holder);
  }
  // A parent link names the object its load makes or keeps there; where
  // the game makes the object anew, the one it makes, which is no other.
  for (const TParentEdge& edge : edges_) {
    if (!IsKept(edge)) continue;
    if (ParentLinksOf(running_, edge.field) == TParentLinks::kMadeAgain) {
      const std::string problem = NotMadeByTheGame(running_, edge.field, edge.child, !Exists(edge.child));
      if (problem.empty()) continue;
      place = edge.place;
      return HeldBy(problem, edge.holder);
    }
    if (Exists(edge.child)) continue;
    place = edge.place;
    return "Field " + FieldName(edge.field) + " of " + Describe(edge.holder) + " holds a parent link to " +
           Describe(edge.child) + ", which the load neither makes nor keeps";
  }
  TStateHolders stateHolders;
  for (const TParentEdge& edge : edges_) {
    if (!IsKept(edge)) continue;
    const THolding holding{edge.holder, edge.field};
    auto [first, added] = stateHolders.emplace(edge.child, holding);
    const THolding other = added ? RunningHolder(edge.child) : first->second;
    if (!other.IsNone() && !(other == holding)) {
      place = edge.place;
      if (other.holder == holding.holder)
        return Describe(edge.child) + " would be held by two fields of " + Describe(holding.holder) + ": " +
               FieldName(other.field) + " and " + FieldName(holding.field);
      return Describe(edge.child) + " would have two parents: " + Describe(other.holder) + " and " +
             Describe(holding.holder);
    }
  }
  constexpr uint8_t kOnWalk = 1, kDone = 2;
  TMap<TObjectId, uint8_t> marks;
  TVector<TObjectId> walked;
  for (const TParentEdge& edge : edges_) {
    // One the load does not keep builds no parent; one whose child the load
    // neither makes nor keeps is made anew by the game, after the load.
    if (!IsKept(edge) || !Exists(edge.child)) continue;
    walked.clear();
    for (TObjectId object = edge.child;;) {
      uint8_t& mark = marks[object];
      if (mark == kDone) break;
      if (mark == kOnWalk) {
        place = edge.place;
        return Describe(object) + " would be its own ancestor";
      }
      mark = kOnWalk;
      walked.push_back(object);
      const TObjectId parent = ParentAfterLoad(object, stateHolders);
      if (parent.IsNone() || !Exists(parent)) break;
      object = parent;
    }
    for (const TObjectId& object : walked) marks[object] = kDone;
  }
  return {};
}
