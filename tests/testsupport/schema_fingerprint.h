// Test helper: the process-wide schemas of a project's kind as text to
// compare: each type group's block sizes, and each field's place, whether
// it is obsolete and whether the version they were built for holds it.
// Schemas left of another version read the running game's values by the
// wrong layout.
#pragma once

#include <string>

#include "datastruct/kestrovane.h"
#include "datastruct/table.h"
#include "datastruct/typegrp.h"

inline std::string SchemaFingerprint(const TKestrovane& project) {
  std::string text;
  auto add = [&text](const TTypeGroup* group) {
    if (!group) return;
    text += std::to_string(group->GetElementId()) + ":" + std::to_string(group->GetBlockSize()) + "/" +
            std::to_string(group->GetObsoleteBlockSize()) + "[";
    for (const TFieldDescriptor& field : group->GetFields())
      text += std::to_string(field.GetFieldId()) + "@" + std::to_string(field.GetOffset()) +
              (field.IsObsolete() ? "o" : "") + (field.IsInStoredVersion() ? "s" : "") + ",";
    text += "]";
  };
  add(project.GetGameTypeGroup());
  for (TTable* table : project.GetTablesInOrder()) add(table->GetTypeGroup());
  return text;
}
