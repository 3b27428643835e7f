// Judging a savegame state's links and the parents its load would build.
#include "datastruct/savegameLinks.h"

#include <algorithm>

#include "baselib/xmlNames.h"
#include "datastruct/data.h"
#include "datastruct/datagrp.h"
#include "datastruct/kestrovane.h"
#include "datastruct/kestrovaneobject.h"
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

// A state passes only with links this player's savegame writer writes:
// every link points nowhere or into a table its field links to, an any link
// names no object, and a link is a parent link exactly where the writer
// makes one (a field that never holds one gets none, one that always does
// loses none: without it the load builds an owned child without a parent).
std::string JudgeSavegameLink(const TKestrovane& project, const TFieldDescriptor& field, const TLink& link) {
  const TSavegameLinkRule* rule = project.GetSavegameLinkRules().Find(field.GetFieldId());
  const TParentLinks parents = rule ? rule->parents : TParentLinks::kNever;
  const std::string name = "Field " + FieldName(field.GetFieldId());
  const TObjectId& target = link.GetObjectId();
  if (link.IsAny())
    return target.IsNone() && !link.IsParentLink() ? std::string()
                                                   : name + " holds an any link that names an object or a parent";
  if (link.IsParentLink() && parents == TParentLinks::kNever)
    return name + " holds a parent link, which the savegame writer never writes there";
  if (target.IsNone()) return {};
  const TLinkTables tables = rule                        ? rule->tables
                             : field.GetLinkTable() >= 0 ? TLinkTables{field.GetLinkTable()}
                                                         : TLinkTables::Every();
  if (!tables.Has(target.GetTableId()))
    return name + " links to " + DescribeObject(project, target) + ", which is no table it links to";
  if (!link.IsParentLink() && parents == TParentLinks::kAlways)
    return name + " holds an ordinary link where the savegame writer writes a parent link";
  return {};
}

void TSavegameLinkCheck::NameObject(const TObjectId& object) { named_.insert(object); }

void TSavegameLinkCheck::NameRunningObject(const TObjectId& object) {
  if (Stays(object)) named_.insert(object);
}

void TSavegameLinkCheck::NameField(int tableId, int fieldId) {
  const size_t table = static_cast<size_t>(tableId + 1);
  if (tableId < -1 || fieldId < 0) return;
  if (table >= namedFields_.size()) namedFields_.resize(table + 1);
  std::vector<bool>& fields = namedFields_[table];
  if (static_cast<size_t>(fieldId) >= fields.size()) fields.resize(static_cast<size_t>(fieldId) + 1);
  fields[static_cast<size_t>(fieldId)] = true;
}

bool TSavegameLinkCheck::IsNamedField(int tableId, int fieldId) const {
  const size_t table = static_cast<size_t>(tableId + 1);
  if (tableId < -1 || fieldId < 0 || table >= namedFields_.size()) return false;
  const std::vector<bool>& fields = namedFields_[table];
  return static_cast<size_t>(fieldId) < fields.size() && fields[static_cast<size_t>(fieldId)];
}

std::string TSavegameLinkCheck::Judge(const TObjectId& holder, const TFieldDescriptor& field,
                                      std::span<const TLink> links, uint32_t place) {
  for (const TLink& link : links) {
    std::string problem = JudgeSavegameLink(running_, field, link);
    if (!problem.empty()) return problem;
    if (link.HoldsChild()) edges_.push_back({holder, link.GetObjectId(), field.GetFieldId(), place});
  }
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
  return found && !found->IsInvalid();
}

TObjectId TSavegameLinkCheck::RunningHolder(const TObjectId& child) const {
  if (!Stays(child)) return {};
  const TKestrovaneObject* object = running_.GetObjectByRef(child);
  const TObjectId holder = object->GetParentId();
  const int field = object->GetParentField();
  if (holder.IsNone() || !Stays(holder)) return {};
  // The state sets that field of the holder anew.
  if (named_.count(holder) != 0 && IsNamedField(holder.GetTableId(), field)) return {};
  return HoldsChild(*running_.GetObjectByRef(holder), field, child) ? holder : TObjectId();
}

TObjectId TSavegameLinkCheck::ParentAfterLoad(const TObjectId& object,
                                              const std::unordered_map<TObjectId, size_t>& stateHolders) const {
  if (auto it = stateHolders.find(object); it != stateHolders.end()) return edges_[it->second].holder;
  if (!Stays(object)) return {};
  const TKestrovaneObject* running = running_.GetObjectByRef(object);
  const TObjectId holder = running->GetParentId();
  const int field = running->GetParentField();
  // The load takes the parent from a child that the field of its holder
  // held, where the state sets that field anew.
  const bool taken = named_.count(holder) != 0 && IsNamedField(holder.GetTableId(), field) && Stays(holder) &&
                     HoldsChild(*running_.GetObjectByRef(holder), field, object);
  return taken ? TObjectId() : holder;
}

std::string TSavegameLinkCheck::Describe(const TObjectId& object) const { return DescribeObject(running_, object); }

// The parents after the load are the state's parent links together with
// the parents of the running project's objects that the load leaves: an
// object the load does not make anew keeps its parent unless the state
// holds it (then the state's holder is its parent) or sets anew the field
// of its holder that held it (then it has none: the load takes that parent
// from it). An object held by the state's parent links and by the field of
// a running holder that the state leaves would have two holders. Judged
// whole, they must give no object two holders and make none its own
// ancestor: the walks up the parents and the detaching of owned children
// rely on a tree.
std::string TSavegameLinkCheck::JudgeParents(uint32_t& place) const {
  std::unordered_map<TObjectId, size_t> stateHolders;
  for (size_t i = 0; i < edges_.size(); ++i) {
    const TParentEdge& edge = edges_[i];
    auto [first, added] = stateHolders.emplace(edge.child, i);
    const TObjectId other = added ? RunningHolder(edge.child) : edges_[first->second].holder;
    if (!other.IsNone() && !(other == edge.holder)) {
      place = edge.place;
      return Describe(edge.child) + " would have two parents: " + Describe(other) + " and " + Describe(edge.holder);
    }
  }
  constexpr uint8_t kOnWalk = 1, kDone = 2;
  std::unordered_map<TObjectId, uint8_t> marks;
  std::vector<TObjectId> walked;
  for (const TParentEdge& edge : edges_) {
    if (!Exists(edge.child)) continue;  // the load gives a parent to nothing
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
