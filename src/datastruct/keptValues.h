// TKeptValues: copies of field values taken before a change, each swapped
// back into its slot when the change is undone (TLoadCheckpoint). Putting
// them back allocates nothing and touches no index: a link value goes back
// as a plain value, and the caller puts the index back whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "datastruct/slotValue.h"

class TFieldDescriptor;
class TKestrovaneObject;

class TKeptValues {
 public:
  void Reserve(size_t count) { entries_.reserve(count); }
  // A copy of the object's value of the field, which its data group
  // declares.
  void Keep(TKestrovaneObject& object, const TFieldDescriptor& field);
  // Every kept value back into its slot, the last kept first, so that a
  // field kept twice ends with its first copy; the values the slots held
  // then go with this object. The schemas must be those the values were
  // kept under, and every object still there.
  void PutBack() noexcept;

 private:
  struct TEntry {
    TKestrovaneObject* object;
    int32_t fieldId;
    int32_t kind;
    TSlotValue value;
  };
  std::vector<TEntry> entries_;
};
