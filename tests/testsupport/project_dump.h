// Test helper: everything of a project that a load may change, as text to
// compare: the game object and every object of every table (id, order,
// name, stamp, flags, parent facts, every value, links by target, field and
// kind), the back-link index as it stands (sorted or not), and the parent
// records left pending. Two projects that dump alike hold the same game.
#pragma once

#include <string>

#include "datastruct/backlinks.h"
#include "datastruct/data.h"
#include "datastruct/datagrp.h"
#include "datastruct/kestrovane.h"
#include "datastruct/kestrovaneobject.h"
#include "datastruct/table.h"
#include "datastruct/typegrp.h"

namespace project_dump_detail {

inline std::string Id(const TObjectId& id) {
  return std::to_string(id.GetTableId()) + ":" + std::to_string(id.GetObjectId());
}

inline std::string LinkText(const TLink& link) {
  if (link.IsAny()) return "[any]";
  return Id(link.GetObjectId()) + "@" + std::to_string(link.GetFieldId()) + (link.IsParentLink() ? "P" : "");
}

inline std::string TextsOf(const TVText& texts) {
  std::string said;
  for (const TTextEntry& entry : texts)
    said += "[" + std::to_string(entry.language) + ":" + entry.text.CStr() + "|" + entry.path.CStr() + "]";
  return said;
}

inline void DumpObject(const TKestrovaneObject& object, std::string& out) {
  out += "object " + Id(object.GetObjectId()) + " order " + std::to_string(object.GetOrder()) + " name '" +
         object.GetName().CStr() + "' stamp " + std::to_string(object.GetRevision()) +
         (object.IsMadeInPlay() ? " made-in-play" : "") +
         (object.IsInvalid() ? " invalid" : "") + " parent " + Id(object.GetParentId()) + "@" +
         std::to_string(object.GetParentField()) + "\n";
  const TDataGroup* group = object.GetDataGroup();
  if (!group) return;
  for (const TFieldDescriptor& field : group->GetTypeGroup()->GetFields()) {
    const void* slot = group->GetValueAddress(field);
    if (!slot) continue;
    std::string value;
    switch (field.GetKind()) {
      case eKindLink: value = LinkText(SlotAs<TLink>(slot)); break;
      case eKindLinks:
        for (const TLink& link : SlotAs<TLinks>(slot)) value += LinkText(link) + " ";
        break;
      case eKindVText: value = TextsOf(SlotAs<TVText>(slot)); break;
      default: value = ValueToText(field.GetKind(), slot, nullptr);
    }
    out += "  " + std::to_string(field.GetFieldId()) + " = " + value + "\n";
  }
}

}  // namespace project_dump_detail

inline std::string DumpProject(const TKestrovane& project) {
  using namespace project_dump_detail;
  std::string out;
  if (const TKestrovaneObject* game = project.GetGameObjectPtr()) DumpObject(*game, out);
  for (const TTable* table : project.GetTablesInOrder()) {
    out += "table " + std::to_string(table->GetTableId()) + " next id " + std::to_string(table->GetNextId()) + "\n";
    for (const TKestrovaneObject* object : table->GetObjectPointers()) DumpObject(*object, out);
  }
  const TBackLinkIndex& index = project.GetBackLinks();
  out += "back links, sorted " + std::to_string(index.SortedCount()) + "\n";
  for (const TBackLink& record : index.Records())
    out += "  " + Id(record.source) + " -> " + Id(record.target) + "@" + std::to_string(record.field) + "\n";
  out += "pending parent records " + std::to_string(project.GetPendingParentRecordCount()) + "\n";
  return out;
}
