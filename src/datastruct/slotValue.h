// A field's value copied out of its slot, of whichever kind the slot
// holds, and put back into a slot of that kind: what a load keeps to undo
// (TKeptValues) and what the game file held when its game began to play
// (TGameFileValues).
#pragma once

#include <cstdint>
#include <variant>

#include "datastruct/valuetypes.h"

using TSlotValue = std::variant<std::monostate, bool, int32_t, float, TUtf8String, TPoint, TRect, TSprite, TLink,
                                TVRect, TVSprite, TVPoint, TVString, TVInt, TVFloat, TLinks, TVText>;

// A copy of the slot's value of that kind (a sprite whole, its picture
// size too); empty for a kind no slot holds.
TSlotValue CopyOfSlot(int kind, const void* slot);
// The value into the slot of that kind, the slot's into the value: swaps
// allocate nothing. A value of another kind leaves both.
void SwapWithSlot(int kind, void* slot, TSlotValue& value) noexcept;
// A copy of the value into the slot of that kind.
void CopyIntoSlot(int kind, void* slot, const TSlotValue& value);
