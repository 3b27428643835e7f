// What a savegame sets: the fields it carries in the groups it holds (the
// game object's, and those of its tables). The readers read just these
// from a savegame and pass over the rest, so what a load may change is
// judged by the same rule: the checkpoint keeps these values before a load
// (loadCheckpoint.h), and the game file's values of those an older
// savegame lacks are kept for its load (gameFileValues.h). Each is only
// right while all ask here. The rule comes in two halves as well, for a
// reader that asks of the group once per table and of the field once per
// value.
#pragma once

#include "datastruct/typegrp.h"

// Whether savegames hold the group's objects: in a group they do not hold,
// a savegame sets no field.
inline bool SavegameHoldsGroup(const TTypeGroup& group) { return group.IsSavedIn(true); }

// Whether a savegame carries the field, in a group it holds.
inline bool SavegameCarriesField(const TFieldDescriptor& field) { return field.IsSavedIn(true); }

// Whether a savegame sets the field of the group.
inline bool SavegameSetsField(const TTypeGroup& group, const TFieldDescriptor& field) {
  return SavegameHoldsGroup(group) && SavegameCarriesField(field);
}
