// Whether a project object is a row of a given table: the check every
// accessor and version step makes before it reads an object's fields by that
// table's names. A null handle belongs to no table (not even the game's
// pseudo-table, whose id a null handle's neutral id shares).
#pragma once

#include "datastruct/objecthandle.h"

inline bool IsInTable(const TObjectHandle& object, int tableId) {
  return !object.IsNull() && object.GetObjectId().GetTableId() == tableId;
}
