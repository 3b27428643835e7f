// Judging a savegame state's links and the parents its load would build.
#include "datastruct/savegameLinkCheck.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "datastruct/kestrovane.h"
#include "datastruct/kestrovaneobject.h"
#include "datastruct/savegameLinkJudge.h"
#include "datastruct/table.h"
#include "datastruct/typegrp.h"

void TSavegameLinkCheck::NameObject(const TObjectId& object) { named_.push_back(object); }

void TSavegameLinkCheck::NameObjectOfProjectTable(const TObjectId& object, uint64_t cost) {
  NameObject(object);
  if (!Stays(object) && loadRecords_ && !loadRecords_->Take(cost)) throw TLoadOverBudget();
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
  std::string problem = JudgeLinkByRule(running_, field, link, projectParent);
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
  return HoldsOwnedChild(*running_.GetObjectByRef(holder), field, child) ? THolding{holder, field} : THolding{};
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
                     HoldsOwnedChild(*running_.GetObjectByRef(holder), field, object);
  return taken ? TObjectId() : holder;
}

std::string TSavegameLinkCheck::Describe(const TObjectId& object) const { return DescribeLinkObject(running_, object); }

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
    if (!IsKept(edge) || ProjectHoldsParentLink(running_, edge.holder, edge.field, edge.child)) continue;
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
    return "Field " + DescribeLinkField(edge.field) + " of " + Describe(edge.holder) + " holds a parent link to " +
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
               DescribeLinkField(other.field) + " and " + DescribeLinkField(holding.field);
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
