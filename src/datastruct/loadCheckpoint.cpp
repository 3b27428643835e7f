// Keeping the running game before a savegame's load, and putting it back.
#include "datastruct/loadCheckpoint.h"

#include <algorithm>
#include <unordered_map>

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

// Whether the load replaces the object: every object of a savegame-only
// table (the state makes them anew), and every one the running game made
// in play (its id means nothing to a state of another run). What such an
// object owns of the game file is the game file's, and stays: a load
// depends on the game file and the state, not on where the run put it.
// The check judges by the same rule (TSavegameLinkCheck, the KBIN count of
// the objects a load makes).
bool Leaves(const TKestrovane& project, const TKestrovaneObject* object) {
  if (!object || object == project.GetGameObjectPtr()) return false;
  TTable* table = nullptr;
  if (!project.GetTable(object->GetObjectId().GetTableId(), &table)) return false;
  return table->IsSavegameOnly() || (object->IsMadeInPlay() && !object->IsInvalid());
}

}  // namespace

TLoadCheckpoint::TLoadCheckpoint(TKestrovane& project)
    : project_(project),
      values_(std::make_unique<TKeptValues>()),
      backLinks_(project.backLinks_.Records()),
      backLinksSorted_(project.backLinks_.SortedCount()),
      modified_(project.modified_),
      projectType_(project.projectType_),
      revision_(project.revision_),
      wayBackFailed_("A savegame's load was refused, and the game it was loaded into cannot be put back.") {
  // The readers give the game object its identity: its name and stamp go
  // back too.
  if (const TKestrovaneObject* game = project.GetGameObjectPtr(); game && game->GetDataGroup()) {
    gameName_ = game->GetDataGroup()->GetName();
    gameOrder_ = game->GetOrder();
    gameRevision_ = game->GetDataGroup()->GetRevision();
  }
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
        if (IsSavegameStateField(project, group, field)) found->second.push_back(&field);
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
  // A pre-load's records wait for its full load: the load's walk, which
  // sets up or drops the records it finds, never sees them.
  parentRecords_.swap(project.parentRecords_);
}

TLoadCheckpoint::~TLoadCheckpoint() {
  if (!committed_) Restore();
  for (TKestrovaneObject* object : held_) object->Release();
}

bool TLoadCheckpoint::WasKept(const TKestrovaneObject* object) const {
  return std::binary_search(held_.begin(), held_.end(), object);
}

void TLoadCheckpoint::SetAsideReplacedObjects() {
  auto leaves = [this](const TObjectId& id) { return Leaves(project_, project_.GetObjectByRef(id)); };
  std::vector<TKestrovaneObject*> made;
  ForEachTableObject(
      project_, [](const TTable& table) { return !table.IsSavegameOnly(); },
      [&](TKestrovaneObject& object) {
        if (Leaves(project_, &object)) made.push_back(&object);
      });
  setAside_.reserve(held_.size());
  // What stays holds nothing that leaves, as deleting it would leave it:
  // its links to one go, parent links and ordinary ones (whose ids would
  // find the objects the state makes in their place), and so does the
  // parent one gave it.
  auto letGo = [&](TKestrovaneObject& holder) {
    if (Leaves(project_, &holder)) return;
    if (leaves(holder.GetParentId())) holder.SetParentFacts(TObjectId(), -1);
    auto goes = [&](const TLink& link) {
      if (!leaves(link.GetObjectId())) return false;
      if (link.IsBackLinked()) project_.RemoveBackLink(holder.GetObjectId(), link.GetObjectId(), link.GetFieldId());
      return true;
    };
    TDataGroup* group = holder.GetDataGroup();
    for (const TFieldDescriptor& field : group->GetTypeGroup()->GetFields()) {
      void* slot = group->GetValueAddress(field);
      if (!slot || (field.GetKind() != eKindLink && field.GetKind() != eKindLinks)) continue;
      const bool holds = field.GetKind() == eKindLink
                             ? leaves(GetRefLink(slot).GetObjectId())
                             : std::ranges::any_of(GetRefLinks(slot),
                                                   [&](const TLink& link) { return leaves(link.GetObjectId()); });
      if (!holds) continue;
      values_->Keep(holder, field);
      if (field.GetKind() == eKindLink && goes(GetRefLink(slot))) GetRefLink(slot).Reset();
      if (field.GetKind() == eKindLinks) std::erase_if(GetRefLinks(slot), goes);
    }
  };
  if (TKestrovaneObject* game = project_.GetGameObjectPtr(); game && !game->IsInvalid()) letGo(*game);
  ForEachTableObject(project_, [](const TTable& table) { return !table.IsSavegameOnly(); }, letGo);
  // The records of the links of what leaves go in one pass: one at a time,
  // each would move the rest of the index.
  project_.backLinks_.RemoveFromSources(leaves);
  for (TTable* table : project_.GetTablesInOrder())
    if (table->IsSavegameOnly())
      for (TKestrovaneObject* object : table->TakeContents().objects) setAside_.push_back(object);
  for (TKestrovaneObject* object : made) {
    TTable* table = nullptr;
    if (project_.GetTable(object->GetObjectId().GetTableId(), &table) && table->TakeOut(object))
      setAside_.push_back(object);
  }
  // The ids the run's objects took are free again for those the state
  // makes, and the objects made after the load count on from the game
  // file's ids and the state's alone.
  for (TTable* table : project_.GetTablesInOrder())
    if (!table->IsSavegameOnly()) table->ReturnToGameFileIds();
  project_.ForgetLinkedOrders();
}

void TLoadCheckpoint::Commit() {
  if (committed_) return;
  committed_ = true;
  // The load's walk set up its own records and left none.
  project_.parentRecords_.swap(parentRecords_);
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
  } catch (const std::exception&) {
    Log::WriteFatalWithoutMemory(wayBackFailed_);
  }
  values_->PutBack();
  if (TKestrovaneObject* game = project_.GetGameObjectPtr(); game && game->GetDataGroup())
    game->GetDataGroup()->SetIdentity(game->GetObjectId().GetObjectId(), gameOrder_, gameRevision_,
                                      std::move(gameName_));
  for (const TKeptParent& kept : parents_) kept.object->SetParentFacts(kept.parentId, kept.parentField);
  project_.backLinks_.Restore(std::move(backLinks_), backLinksSorted_);
  project_.parentRecords_ = std::move(parentRecords_);
  project_.ForgetLinkedOrders();
  project_.modified_ = modified_;
  project_.projectType_ = projectType_;
  project_.revision_ = revision_;
  project_.clearing_ = clearing;
}
