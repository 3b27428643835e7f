// Field values copied out of their slots and swapped back in.
#include "datastruct/keptValues.h"

#include <utility>

#include "datastruct/datagrp.h"
#include "datastruct/kestrovaneobject.h"
#include "datastruct/typegrp.h"

void TKeptValues::Keep(TKestrovaneObject& object, const TFieldDescriptor& field) {
  const void* slot = object.GetDataGroup() ? object.GetDataGroup()->GetValueAddress(field) : nullptr;
  if (!slot) return;
  // Copied whole before it is added, so that a copy cut short by memory
  // leaves no entry to put back.
  TSlotValue value = CopyOfSlot(field.GetKind(), slot);
  entries_.push_back(TEntry{&object, field.GetFieldId(), field.GetKind(), std::move(value)});
}

void TKeptValues::PutBack() noexcept {
  for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
    TDataGroup* group = entry->object->GetDataGroup();
    if (!group || !group->GetTypeGroup()->Declares(entry->fieldId)) continue;
    const TFieldDescriptor& field = group->GetTypeGroup()->GetTypeData(entry->fieldId);
    void* slot = field.GetKind() == entry->kind ? group->GetValueAddress(field) : nullptr;
    if (slot) SwapWithSlot(entry->kind, slot, entry->value);
  }
}
