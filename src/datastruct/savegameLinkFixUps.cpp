// The loaded links held to the savegame link rules, each fix-up a walk of
// the fields it mends (projectObjectVisit.h).
#include "datastruct/savegameLinkFixUps.h"

#include <utility>
#include <vector>

#include "baselib/log.h"
#include "datastruct/data.h"
#include "datastruct/datagrp.h"
#include "datastruct/kestrovane.h"
#include "datastruct/kestrovaneobject.h"
#include "datastruct/objecthandle.h"
#include "datastruct/projectObjectVisit.h"
#include "datastruct/savegameFields.h"
#include "datastruct/savegameLinkJudge.h"
#include "datastruct/table.h"
#include "datastruct/typegrp.h"

namespace {

TFieldPick SavegameLinkFields(const TKestrovane& project) {
  return [&project](const TTypeGroup& group, const TFieldDescriptor& field) {
    return IsSavegameLinkField(project, group, field);
  };
}

// Every field of savegame state that the project's objects hold links in:
// the game object's and those of the tables that savegames hold.
void ForEachSavegameLinkField(TKestrovane& project, const TFieldVisit& visit) {
  auto savedTables = [](const TTable& table) {
    return table.GetTypeGroup() && SavegameHoldsGroup(*table.GetTypeGroup());
  };
  ForEachObjectField(project, savedTables, SavegameLinkFields(project), visit);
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
               source.c_str(), DescribeLinkField(field.GetFieldId()).c_str(),
               DescribeLinkObject(project, holderId).c_str(), DescribeLinkObject(project, link.GetObjectId()).c_str(),
               DescribeLinkObject(project, child->GetParentId()).c_str(),
               DescribeLinkField(child->GetParentField()).c_str());
      link = TLink(link.GetObjectId(), field.GetFieldId(), false);
      project.AddBackLink(holderId, link.GetObjectId(), field.GetFieldId(), true);
    }
  });
  project.ForgetLinkedOrders();
}

void DropOlderWritersValues(TKestrovane& project, const std::string& source) {
  auto drop = [&](TKestrovaneObject& holder, const TFieldDescriptor& field) {
    void* slot = holder.GetDataGroup()->GetValueAddress(field);
    if (!slot) return;
    auto older = [&](const TLink& link) {
      if (!IsOlderWritersValue(project, holder.GetObjectId(), field, link)) return false;
      LOG_WARN("%s: the value of %s in %s that an older player wrote (%s%s) is not used and is dropped.",
               source.c_str(), DescribeLinkField(field.GetFieldId()).c_str(),
               DescribeLinkObject(project, holder.GetObjectId()).c_str(),
               link.IsParentLink() ? "a parent link to " : "",
               link.IsAny() ? "any object" : DescribeLinkObject(project, link.GetObjectId()).c_str());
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
  for (const TSavegameLinkRule& rule : project.GetSavegameLinkRules().All())
    if (rule.olderValuesDropped) ForEachObjectHolding(project, rule.fieldId, drop);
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
    LOG_WARN("%s link in %s is dropped. %s.", whose, DescribeLinkObject(project, holderId).c_str(), problem.c_str());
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
    if (!object.IsNull())
      ForEachFieldOf(*object.Get(), SavegameLinkFields(project),
                     [&](TKestrovaneObject& holder, const TFieldDescriptor& field) {
                       DropRefusedLinks(project, holder, field, "The pasted");
                     });
}
