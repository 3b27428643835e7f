// Declarative field lists for the table schemas. Every table unit lists its
// fields as rows in the columns the schema tables use (id, kind, link target,
// project versions, storage with its savegame versions) and hands the list to
// BuildTypeGroup, so a builder holds no logic of its own and reads like the
// table it declares. Version bounds use -1 for "unbounded".
#pragma once

#include <span>

#include "datastruct/typegrp.h"
#include "datastruct/valuekind.h"
#include "kstables/gameXmlNames.h"
#include "kstables/tableIds.h"

// Storage modes of fields and type groups.
enum TStorage : int { eProject = 0, eSavegame = 1, eBoth = 2 };

// The link-target value of a descriptor that declares none.
inline constexpr int kNoLinkTable = -2;

struct TFieldSpec {
  int fieldId;
  int kind;
  int linkTable;
  int minVersion;
  int maxVersion;
  int mode;
  int minSaveVersion;
  int maxSaveVersion;
  // A project-file field, described through the descriptor constructors
  // that take no storage mode.
  bool implicitMode;
};

// Project-file field, no link target.
constexpr TFieldSpec Field(int fieldId, int kind, int minVersion, int maxVersion) {
  return {fieldId, kind, kNoLinkTable, minVersion, maxVersion, eProject, -1, -1, true};
}
// Project-file link or links field with its declared target table.
constexpr TFieldSpec LinkField(int fieldId, int kind, int linkTable, int minVersion, int maxVersion) {
  return {fieldId, kind, linkTable, minVersion, maxVersion, eProject, -1, -1, true};
}
// Field with an explicit storage mode (savegame or both) and savegame range.
constexpr TFieldSpec StateField(int fieldId, int kind, int mode, int minVersion, int maxVersion, int minSaveVersion,
                                int maxSaveVersion) {
  return {fieldId, kind, kNoLinkTable, minVersion, maxVersion, mode, minSaveVersion, maxSaveVersion, false};
}

// The callbacks a table installs; a null entry installs one that does
// nothing (the name callback stays unset when null).
struct TSchemaCallbacks {
  TTypeGroup::TInitCallback init = nullptr;
  TTypeGroup::TCheckCallback check = nullptr;
  TTypeGroup::TNameCallback name = nullptr;
};

// One schema build of a table: SetVersions, the fields in list order, then
// the callbacks.
void BuildTypeGroup(TTypeGroup& group, int requestedVersion, int currentVersion, std::span<const TFieldSpec> fields,
                    const TSchemaCallbacks& callbacks = {});
