// TValueKind: the kind of a field's value, stored in the field schema. Kinds 6
// to 12, 17 and 18 are lists; 5 is unused and no field has it.
#pragma once

#include <cstdint>

enum TValueKind : int {
  eKindBool = 0,     // one byte, 0 or 1
  eKindInt = 1,      // signed 32-bit
  eKindString = 2,   // TUtf8String
  eKindPath = 3,     // TUtf8String holding a file path
  eKindFloat = 4,    // 32-bit IEEE
  eKindNone = 5,     // no kind
  eKindVRect = 6,    // list of TRect
  eKindVSprite = 7,  // list of TSprite
  eKindVPoint = 8,   // list of TPoint
  eKindVString = 9,  // list of TUtf8String
  eKindVInt = 10,    // list of signed 32-bit
  eKindVPath = 11,   // list of TUtf8String paths
  eKindVFloat = 12,  // list of 32-bit floats
  eKindPoint = 13,   // TPoint
  eKindRect = 14,    // TRect
  eKindSprite = 15,  // TSprite
  eKindLink = 16,    // TLink
  eKindLinks = 17,   // list of TLink
  eKindVText = 18,   // list of TTextEntry
};

inline constexpr int kValueKindCount = 19;

// A kind that a field may have: 0 to 18 without 5.
constexpr bool IsValueKind(int kind) { return kind >= 0 && kind < kValueKindCount && kind != eKindNone; }

constexpr bool IsListKind(int kind) {
  return (kind >= eKindVRect && kind <= eKindVFloat) || kind == eKindLinks || kind == eKindVText;
}

// The kind's name ("bool", "VRect", ...), "none" for anything else; for logs.
const char* ValueKindName(int kind);
