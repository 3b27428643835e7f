// The game file's values of the fields an older savegame lacks.
#include "datastruct/gameFileValues.h"

#include <span>

#include "datastruct/data.h"
#include "datastruct/datagrp.h"
#include "datastruct/kestrovane.h"
#include "datastruct/kestrovaneobject.h"
#include "datastruct/projectObjectVisit.h"
#include "datastruct/savegameFields.h"
#include "datastruct/table.h"
#include "datastruct/typegrp.h"

namespace {

// The links a slot of that kind holds.
std::span<const TLink> LinksIn(int kind, const void* slot) {
  // A single link is a span of one. Kinds that hold no links give an empty span, so ReadInto's
  // link loops do nothing for them.
  if (kind == eKindLink) return {&SlotAs<TLink>(slot), 1};
  if (kind == eKindLinks) return SlotAs<TLinks>(slot);
  return {};
}

}  // namespace

// Clearing first makes each call replace the kept values rather than add to them.
void TGameFileValues::Keep(TKestrovane& project, int oldest) {
  entries_.clear();
  auto savegameTables = [](const TTable& table) {
    return !table.IsSavegameOnly() && table.GetTypeGroup() && SavegameHoldsGroup(*table.GetTypeGroup());
  };
  // A field is kept when savegames set it, it is not obsolete, and `oldest` did not hold it.
  auto lacked = [oldest](const TTypeGroup& group, const TFieldDescriptor& field) {
    return SavegameSetsField(group, field) && !field.IsObsolete() && !field.IsInVersion(oldest);
  };
  // Fields whose value has no address are passed over.
  ForEachObjectField(project, savegameTables, lacked, [&](TKestrovaneObject& object, const TFieldDescriptor& field) {
    if (const void* slot = object.GetDataGroup()->GetValueAddress(field))
      entries_.push_back({object.GetObjectId(), field.GetFieldId(), field.GetKind(), CopyOfSlot(field.GetKind(), slot)});
  });
}

void TGameFileValues::ReadInto(TKestrovane& project, int version) const {
  for (const TEntry& entry : entries_) {
    TKestrovaneObject* object = project.GetObjectByRef(entry.object);
    // Objects that are gone, invalid or made in play are skipped, and so are fields the type group
    // no longer declares or whose kind changed since Keep.
    TDataGroup* group = object && !object->IsInvalid() && !object->IsMadeInPlay() ? object->GetDataGroup() : nullptr;
    if (!group || !group->GetTypeGroup()->Declares(entry.fieldId)) continue;
    const TFieldDescriptor& field = group->GetTypeGroup()->GetTypeData(entry.fieldId);
    void* slot = field.GetKind() == entry.kind ? group->GetValueAddress(field) : nullptr;
    // A field the state's version holds is skipped, because the state sets it itself.
    if (!slot || field.IsInVersion(version)) continue;
    // The read-link records of the old links are dropped before the copy overwrites them. The
    // records are then rebuilt from the new links, leaving out any-links, so the index matches
    // what a stream read would leave.
    for (const TLink& link : LinksIn(entry.kind, slot)) project.ForgetReadLink(entry.object, link);
    CopyIntoSlot(entry.kind, slot, entry.value);
    for (const TLink& link : LinksIn(entry.kind, slot))
      if (!link.IsAny()) project.RecordReadLink(entry.object, link);
  }
}
