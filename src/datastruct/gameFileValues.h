// TGameFileValues: what the game file held, when its game began to play,
// in the fields of savegame state that an older savegame may lack (a field
// the oldest version a load takes did not hold). A state of an older
// version sets none of them: its load reads these in first, so that they
// are the game file's, as in a run that only started, and never what the
// loading run left there.
#pragma once

#include <cstdint>
#include <vector>

#include "datastruct/slotValue.h"

class TKestrovane;

class TGameFileValues {
 public:
  // The values of the game object and of the objects of the project's
  // tables that savegames hold, in the fields `oldest` did not hold.
  void Keep(TKestrovane& project, int oldest);
  // Into the project's objects as a stream's reader writes a value (the
  // index and the parent records of its links kept as it keeps them), the
  // fields of the version `version` did not hold; objects the game file
  // held alone, as they are still there. Inside a walk of a stream
  // (TKestrovane::WalkStream), before the state's values.
  void ReadInto(TKestrovane& project, int version) const;

 private:
  struct TEntry {
    TObjectId object;
    int32_t fieldId;
    int32_t kind;
    TSlotValue value;
  };
  std::vector<TEntry> entries_;
};
