// Walking a project's objects, the game object first, table by table.
#include "datastruct/projectObjectVisit.h"

#include "datastruct/datagrp.h"
#include "datastruct/kestrovane.h"
#include "datastruct/kestrovaneobject.h"
#include "datastruct/objecthandle.h"
#include "datastruct/table.h"
#include "datastruct/typegrp.h"

namespace {

// The game object, when the project has a live one, then the objects of
// the tables picked.
void ForEachObject(TKestrovane& project, const TTablePick& tables, const TObjectVisit& visit) {
  if (TKestrovaneObject* game = project.GetGameObjectPtr(); game && !game->IsInvalid()) visit(*game);
  ForEachTableObject(project, tables, visit);
}

}  // namespace

void ForEachTableObject(TKestrovane& project, const TTablePick& tables, const TObjectVisit& visit) {
  TObjectList objects;
  for (TTable* table : project.GetTablesInOrder()) {
    if (tables && !tables(*table)) continue;
    table->GetObjects(&objects, false);
    for (const TObjectHandle& object : objects) {
      // Gone by its turn: deleted, or let go of by its table with an owner
      // deleted before it (such a child is no longer the table's, though
      // the hold here keeps it valid).
      const bool gone = object.IsNull() || table->FindObject(object.Get()->GetObjectId().GetObjectId()) != object.Get();
      if (!gone) visit(*object.Get());
    }
  }
}

void ForEachObjectHolding(TKestrovane& project, int fieldId, const TFieldVisit& visit) {
  auto declares = [fieldId](const TTable& table) {
    return table.GetTypeGroup() && table.GetTypeGroup()->Declares(fieldId);
  };
  ForEachObject(project, declares, [&](TKestrovaneObject& holder) {
    const TDataGroup* group = holder.GetDataGroup();
    if (group && group->GetTypeGroup()->Declares(fieldId)) visit(holder, group->GetTypeGroup()->GetTypeData(fieldId));
  });
}

void ForEachObjectField(TKestrovane& project, const TTablePick& tables, const TFieldPick& fields,
                        const TFieldVisit& visit) {
  ForEachObject(project, tables, [&](TKestrovaneObject& holder) { ForEachFieldOf(holder, fields, visit); });
}

void ForEachFieldOf(TKestrovaneObject& object, const TFieldPick& fields, const TFieldVisit& visit) {
  const TDataGroup* group = object.GetDataGroup();
  if (!group) return;
  const TTypeGroup& type = *group->GetTypeGroup();
  for (const TFieldDescriptor& field : type.GetFields())
    if (fields(type, field)) visit(object, field);
}
