// Field values copied out of their slots and into them.
#include "datastruct/slotValue.h"

#include <type_traits>
#include <utility>

#include "datastruct/data.h"

namespace {

// Calls f with the type a slot of the kind holds (std::type_identity).
template <class F>
void WithSlotType(int kind, F&& f) {
  // Kinds with no case, such as an unknown value, call f not at all, so each function below then
  // does nothing to the slot. String and path kinds share one type, as do their vector kinds.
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

// A sprite's copy constructor and assignment leave its picture size
// behind; a copy here is the whole value.
template <class T>
void CopyWhole(T& to, const T& from) {
  // Chosen at compile time: only TSprite takes Assign, so its picture size is copied too; every
  // other type uses plain assignment.
  if constexpr (std::is_same_v<T, TSprite>)
    to.Assign(from);
  else
    to = from;
}

}  // namespace

// For a kind WithSlotType does not handle, the returned value stays default-constructed.
TSlotValue CopyOfSlot(int kind, const void* slot) {
  TSlotValue value;
  WithSlotType(kind, [&](auto type) {
    using T = typename decltype(type)::type;
    // Emplace first puts a default T in the variant, then the slot's contents are copied over it
    // whole.
    CopyWhole(value.template emplace<T>(), SlotAs<T>(slot));
  });
  return value;
}

void SwapWithSlot(int kind, void* slot, TSlotValue& value) noexcept {
  WithSlotType(kind, [&](auto type) {
    using T = typename decltype(type)::type;
    // Swaps only when the value already holds the slot's type; with any other alternative, both
    // slot and value stay as they were.
    if (T* held = std::get_if<T>(&value)) std::swap(SlotAs<T>(slot), *held);
  });
}

void CopyIntoSlot(int kind, void* slot, const TSlotValue& value) {
  WithSlotType(kind, [&](auto type) {
    using T = typename decltype(type)::type;
    // The value keeps its copy; a mismatched alternative leaves the slot unchanged.
    if (const T* held = std::get_if<T>(&value)) CopyWhole(SlotAs<T>(slot), *held);
  });
}
