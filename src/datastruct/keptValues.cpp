// Field values copied out of their slots and swapped back in.
#include "datastruct/keptValues.h"

#include <type_traits>
#include <utility>

#include "datastruct/data.h"
#include "datastruct/datagrp.h"
#include "datastruct/kestrovaneobject.h"
#include "datastruct/typegrp.h"

namespace {

// Calls f with the type a slot of the kind holds (std::type_identity).
template <class F>
void WithSlotType(int kind, F&& f) {
  switch (kind) {
    case eKindBool: f(std::type_identity<bool>{}); break;
    case eKindInt: f(std::type_identity<int32_t>{}); break;
    case eKindFloat: f(std::type_identity<float>{}); break;
    case eKindString:
    case eKindPath: f(std::type_identity<TUtf8String>{}); break;
    case eKindPoint: f(std::type_identity<TPoint>{}); break;
    case eKindRect: f(std::type_identity<TRect>{}); break;
    case eKindSprite: f(std::type_identity<TSprite>{}); break;
    case eKindLink: f(std::type_identity<TLink>{}); break;
    case eKindVRect: f(std::type_identity<TVRect>{}); break;
    case eKindVSprite: f(std::type_identity<TVSprite>{}); break;
    case eKindVPoint: f(std::type_identity<TVPoint>{}); break;
    case eKindVString:
    case eKindVPath: f(std::type_identity<TVString>{}); break;
    case eKindVInt: f(std::type_identity<TVInt>{}); break;
    case eKindVFloat: f(std::type_identity<TVFloat>{}); break;
    case eKindLinks: f(std::type_identity<TLinks>{}); break;
    case eKindVText: f(std::type_identity<TVText>{}); break;
    default: break;
  }
}

}  // namespace

void TKeptValues::Keep(TKestrovaneObject& object, const TFieldDescriptor& field) {
  const void* slot = object.GetDataGroup() ? object.GetDataGroup()->GetValueAddress(field) : nullptr;
  if (!slot) return;
  // Copied whole before it is added, so that a copy cut short by memory
  // leaves no entry to put back.
  TValue value;
  WithSlotType(field.GetKind(), [&](auto type) {
    using T = typename decltype(type)::type;
    // A sprite's copy constructor leaves its picture size behind; the kept
    // value is the whole one.
    T& kept = value.template emplace<T>();
    if constexpr (std::is_same_v<T, TSprite>)
      kept.Assign(SlotAs<T>(slot));
    else
      kept = SlotAs<T>(slot);
  });
  entries_.push_back(TEntry{&object, field.GetFieldId(), field.GetKind(), std::move(value)});
}

void TKeptValues::PutBack() noexcept {
  for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
    TDataGroup* group = entry->object->GetDataGroup();
    if (!group || !group->GetTypeGroup()->Declares(entry->fieldId)) continue;
    const TFieldDescriptor& field = group->GetTypeGroup()->GetTypeData(entry->fieldId);
    void* slot = field.GetKind() == entry->kind ? group->GetValueAddress(field) : nullptr;
    if (!slot) continue;
    WithSlotType(entry->kind, [&](auto type) {
      using T = typename decltype(type)::type;
      if (T* kept = std::get_if<T>(&entry->value)) std::swap(SlotAs<T>(slot), *kept);
    });
  }
}
