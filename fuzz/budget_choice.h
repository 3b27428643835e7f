// A savegame fuzz input's choice of its load's budget: a flag bit of its
// first byte, when set, takes the cap of the budget (MaxSavegameLoad) from
// the two bytes that follow, little-endian, in bytes; clear, the load has
// its own cap. A small cap makes a small state meet the over-budget
// refusals of each stage of its load (the tree, the objects and link
// records its check counts, the judge's records, the walk), which a
// fuzzer's input never reaches under the load's own cap.
#pragma once

#include <cstddef>
#include <cstdint>

#include "datastruct/savegameLimits.h"

struct TFuzzBudget {
  uint64_t cap = kMaxSavegameLoad;
  // Where the stream begins in the input, past the first byte and the cap.
  size_t streamAt = 1;
};

// False when the input is too short to say the cap its flag asks for.
inline bool ChooseBudget(const uint8_t* data, size_t size, uint8_t flag, TFuzzBudget& budget) {
  if (size < 1) return false;
  if (!(data[0] & flag)) return true;
  if (size < 3) return false;
  budget.cap = data[1] | (data[2] << 8);
  budget.streamAt = 3;
  return true;
}
