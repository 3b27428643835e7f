// Keeping the running game before a savegame's load, and putting it back.
#include "datastruct/loadCheckpoint.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "baselib/log.h"
#include "datastruct/datagrp.h"
#include "datastruct/keptValues.h"
#include "datastruct/kestrovane.h"
#include "datastruct/kestrovaneobject.h"
#include "datastruct/projectObjectVisit.h"
#include "datastruct/savegameLinkJudge.h"
#include "datastruct/table.h"
#include "datastruct/typegrp.h"

namespace {

// Whether a load may write the field of an object of the group: a field a
// savegame sets in a table that savegames hold, as the readers read them,
// or one that a savegame link rule names, as the fix-ups after the walk
// judge them.
bool LoadMayWrite(const TKestrovane& project, const TTypeGroup& group, const TFieldDescriptor& field) {
  return (group.IsSavedIn(true) && field.IsSavedIn(true)) ||
         project.GetSavegameLinkRules().Find(field.GetFieldId()) != nullptr;
}

void ForEachLink(TKestrovaneObject& object, const std::function<void(const TFieldDescriptor&, TLink&)>& visit) {
  TDataGroup* group = object.GetDataGroup();
  if (!group) return;
  for (const TFieldDescriptor& field : group->GetTypeGroup()->GetFields()) {
    void* slot = group->GetValueAddress(field);
    if (!slot) continue;
    if (field.GetKind() == eKindLink) visit(field, GetRefLink(slot));
    if (field.GetKind() == eKindLinks)
      for (TLink& link : GetRefLinks(slot)) visit(field, link);
  }
}

// The objects of the game file's tables that the running game made, and
// all they own: a load deletes them whole, as deleting the one deletes the
// rest.
std::vector<TKestrovaneObject*> MadeInPlayWithWhatTheyOwn(TKestrovane& project) {
  std::vector<TKestrovaneObject*> made;
  ForEachTableObject(
      project, [](const TTable& table) { return !table.IsSavegameOnly(); },
      [&made](TKestrovaneObject& object) {
        if (object.IsMadeInPlay()) made.push_back(&object);
      });
  std::unordered_set<const TKestrovaneObject*> found(made.begin(), made.end());
  for (size_t i = 0; i < made.size(); ++i)
    ForEachLink(*made[i], [&](const TFieldDescriptor& field, TLink& link) {
      TKestrovaneObject* child = project.OwnedChild(*made[i], field.GetFieldId(), link);
      if (child && found.insert(child).second) made.push_back(child);
    });
  return made;
}

}  // namespace

TLoadCheckpoint::TLoadCheckpoint(TKestrovane& project)
    : project_(project),
      values_(std::make_unique<TKeptValues>()),
      backLinks_(project.backLinks_.Records()),
      backLinksSorted_(project.backLinks_.SortedCount()),
      modified_(project.modified_),
      projectType_(project.projectType_),
      revision_(project.revision_) {
  size_t objectCount = 1;
  for (TTable* table : project.GetTablesInOrder()) objectCount += table->GetObjectPointers().size();
  held_.reserve(objectCount);
  parents_.reserve(objectCount);
  tables_.reserve(project.GetTablesInOrder().size());
  // The fields a load may write, found once for each type.
  std::unordered_map<const TTypeGroup*, std::vector<const TFieldDescriptor*>> written;
  auto writtenOf = [&](const TTypeGroup& group) -> const std::vector<const TFieldDescriptor*>& {
    auto [found, added] = written.try_emplace(&group);
    if (added)
      for (const TFieldDescriptor& field : group.GetFields())
        if (LoadMayWrite(project, group, field)) found->second.push_back(&field);
    return found->second;
  };
  auto keep = [&](TKestrovaneObject& object, bool values) {
    held_.push_back(object.Retain());
    parents_.push_back({&object, object.GetParentId(), object.GetParentField()});
    TDataGroup* group = values ? object.GetDataGroup() : nullptr;
    if (!group) return;
    for (const TFieldDescriptor* field : writtenOf(*group->GetTypeGroup())) values_->Keep(object, *field);
  };
  try {
    if (TKestrovaneObject* game = project.GetGameObjectPtr()) keep(*game, true);
    for (TTable* table : project.GetTablesInOrder()) {
      tables_.push_back({table, table->CopyContents()});
      // The objects of savegame-only tables are set aside whole.
      for (TKestrovaneObject* object : table->GetObjectPointers()) keep(*object, !table->IsSavegameOnly());
    }
  } catch (...) {
    for (TKestrovaneObject* object : held_) object->Release();
    throw;
  }
  std::sort(held_.begin(), held_.end());
}

TLoadCheckpoint::~TLoadCheckpoint() {
  if (!committed_) Restore();
  for (TKestrovaneObject* object : held_) object->Release();
}

bool TLoadCheckpoint::WasKept(const TKestrovaneObject* object) const {
  return std::binary_search(held_.begin(), held_.end(), object);
}

void TLoadCheckpoint::SetAsideReplacedObjects() {
  std::vector<TKestrovaneObject*> made = MadeInPlayWithWhatTheyOwn(project_);
  const std::unordered_set<const TKestrovaneObject*> leaving(made.begin(), made.end());
  setAside_.reserve(held_.size());
  // A holder that stays holds nothing that is gone: its parent link goes,
  // as a deletion takes it.
  for (TKestrovaneObject* object : made) {
    TKestrovaneObject* holder = project_.GetObjectByRef(object->GetParentId());
    TDataGroup* group = holder && !leaving.contains(holder) ? holder->GetDataGroup() : nullptr;
    if (!group || !group->GetTypeGroup()->Declares(object->GetParentField())) continue;
    const TFieldDescriptor& field = group->GetTypeGroup()->GetTypeData(object->GetParentField());
    void* slot = group->GetValueAddress(field);
    if (!slot) continue;
    values_->Keep(*holder, field);
    auto holdsIt = [&](const TLink& link) { return link.HoldsChild() && link.GetObjectId() == object->GetObjectId(); };
    if (field.GetKind() == eKindLink && holdsIt(GetRefLink(slot))) GetRefLink(slot).Reset();
    if (field.GetKind() == eKindLinks) std::erase_if(GetRefLinks(slot), holdsIt);
  }
  // The records of their links leave the index in one pass: one at a time,
  // each would move the rest of the index.
  project_.backLinks_.RemoveFromSources([&](const TObjectId& source) {
    TTable* table = nullptr;
    if (!project_.GetTable(source.GetTableId(), &table)) return false;
    return table->IsSavegameOnly() || leaving.contains(table->FindObject(source.GetObjectId()));
  });
  for (TTable* table : project_.GetTablesInOrder())
    if (table->IsSavegameOnly())
      for (TKestrovaneObject* object : table->TakeContents().objects) setAside_.push_back(object);
  for (TKestrovaneObject* object : made) {
    TTable* table = nullptr;
    if (project_.GetTable(object->GetObjectId().GetTableId(), &table) && table->TakeOut(object))
      setAside_.push_back(object);
  }
  project_.ForgetLinkedOrders();
}

void TLoadCheckpoint::Commit() {
  if (committed_) return;
  committed_ = true;
  // Their records left the index when they left their tables; the load's
  // objects may have taken their ids, so the records of the same keys are
  // the load's own.
  const bool clearing = project_.clearing_;
  project_.clearing_ = true;
  for (TKestrovaneObject* object : setAside_) object->Delete(false, true);
  project_.clearing_ = clearing;
  setAside_.clear();
}

void TLoadCheckpoint::Restore() noexcept {
  // Nothing on the way back touches the index, which goes back whole.
  const bool clearing = project_.clearing_;
  project_.clearing_ = true;
  // The tables take back what they held, what was set aside with the
  // reference it kept; what they hold now that was not there the load
  // made, and it goes while the schemas it was made with still describe
  // it.
  for (TKeptTable& kept : tables_)
    for (TKestrovaneObject* object : kept.table->PutBackContents(std::move(kept.contents)))
      if (!WasKept(object)) object->Delete(false, true);
  setAside_.clear();
  try {
    project_.ReturnToOwnSchemas();
  } catch (const std::exception& failure) {
    LOG_FATAL_MSG("A savegame's load was refused, and the game it was loaded into cannot be put back (%s).",
                  failure.what());
  }
  values_->PutBack();
  for (const TKeptParent& kept : parents_) kept.object->SetParentFacts(kept.parentId, kept.parentField);
  project_.backLinks_.Restore(std::move(backLinks_), backLinksSorted_);
  project_.parentRecords_.clear();
  project_.ForgetLinkedOrders();
  project_.modified_ = modified_;
  project_.projectType_ = projectType_;
  project_.revision_ = revision_;
  project_.clearing_ = clearing;
}
