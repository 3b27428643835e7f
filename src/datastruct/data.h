// Operations on one field value of any kind, given the kind and the value's
// slot in a data group's raw block: size, construction, destruction,
// assignment, reset, comparison, memory estimate, text form, XML write and
// attribute parse, and the typed references every getter and setter goes
// through. Each is a switch on the kind; kinds an operation does not handle
// are left alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "baselib/sprite.h"
#include "baselib/utf8string.h"
#include "datastruct/valuetypes.h"

class TDataGroup;
class TKestrovane;
class TProjectFileWriter;

// Slot size in bytes; 0 for kind 5 and unknown kinds.
int GetValueSize(int kind);
// Alignment of the slot's in-memory form; 1 for unknown kinds.
int GetValueAlignment(int kind);
void ConstructValue(int kind, void* slot);
// Link values leave the holder's project back-link index (unless the project
// is clearing all its data).
void DestroyValue(int kind, void* slot, TDataGroup* holder);
// Links and link values are never assigned here: they change only through the
// data group's link operations, which keep the back-link index in step.
void AssignValue(int kind, void* slot, const void* source);
// AssignValue that takes a text's bytes over instead of copying them; the
// source is left empty. Other kinds are copied.
void MoveValue(int kind, void* slot, void* source);
void ResetValue(int kind, void* slot);
// 0 when equal, -1 when different (also for unknown kinds).
int CompareValue(int kind, const void* slot, const void* value);
int CompareStoredValues(int kind, const void* slot, const void* other);
size_t GetValueMemorySize(int kind, const void* slot);
// Text form for reports that set two objects side by side.
std::string ValueToText(int kind, const void* slot, TKestrovane* project);
// Kinds 0 to 4 as an attribute named by the field id; nothing for others.
void WriteValueAttribute(TProjectFileWriter* writer, int kind, int fieldId, const void* slot);
// Kinds 6 to 18 as an element named by the field id; answers true.
bool WriteValueElement(TProjectFileWriter* writer, int kind, int fieldId, const void* slot);
// Kinds 0 to 4 from attribute text [begin, end); a path turns "\\" into "/".
void ParseValueAttribute(const char* begin, const char* end, int kind, void* slot);
// Turns every "\\" of a path value into "/" in place: stored paths use
// forward slashes whatever system wrote them.
void UseForwardSlashes(TUtf8String& path);

// Typed references to a slot; a missing slot is logged and answered with a
// fresh shared fallback of the kind's empty value.
namespace ValueFallback {
bool& Bool();
int32_t& Int();
float& Float();
TUtf8String& String();
TUtf8String& Path();
TPoint& Point();
TRect& Rect();
TSprite& Sprite();
TLink& Link();
TLinks& Links();
TVRect& VRect();
TVSprite& VSprite();
TVPoint& VPoint();
TVString& VString();
TVInt& VInt();
TVString& VPath();
TVFloat& VFloat();
TVText& VText();
std::vector<bool>& VBool();
}  // namespace ValueFallback

// A slot known to exist, as the type of its kind: the unchecked form of the
// GetRef functions below, for the switches on the kind.
template <class T>
T& SlotAs(void* slot) {
  return *static_cast<T*>(slot);
}
template <class T>
const T& SlotAs(const void* slot) {
  return *static_cast<const T*>(slot);
}

inline bool& GetRefBool(void* slot) { return slot ? *static_cast<bool*>(slot) : ValueFallback::Bool(); }
inline int32_t& GetRefInt(void* slot) { return slot ? *static_cast<int32_t*>(slot) : ValueFallback::Int(); }
inline float& GetRefFloat(void* slot) { return slot ? *static_cast<float*>(slot) : ValueFallback::Float(); }
inline TUtf8String& GetRefString(void* slot) {
  return slot ? *static_cast<TUtf8String*>(slot) : ValueFallback::String();
}
inline TUtf8String& GetRefPath(void* slot) { return slot ? *static_cast<TUtf8String*>(slot) : ValueFallback::Path(); }
inline TPoint& GetRefPoint(void* slot) { return slot ? *static_cast<TPoint*>(slot) : ValueFallback::Point(); }
inline TRect& GetRefRect(void* slot) { return slot ? *static_cast<TRect*>(slot) : ValueFallback::Rect(); }
inline TSprite& GetRefSprite(void* slot) { return slot ? *static_cast<TSprite*>(slot) : ValueFallback::Sprite(); }
inline TLink& GetRefLink(void* slot) { return slot ? *static_cast<TLink*>(slot) : ValueFallback::Link(); }
inline TLinks& GetRefLinks(void* slot) { return slot ? *static_cast<TLinks*>(slot) : ValueFallback::Links(); }
inline TVRect& GetRefVRect(void* slot) { return slot ? *static_cast<TVRect*>(slot) : ValueFallback::VRect(); }
inline TVSprite& GetRefVSprite(void* slot) {
  return slot ? *static_cast<TVSprite*>(slot) : ValueFallback::VSprite();
}
inline TVPoint& GetRefVPoint(void* slot) {
  return slot ? *static_cast<TVPoint*>(slot) : ValueFallback::VPoint();
}
inline TVString& GetRefVString(void* slot) {
  return slot ? *static_cast<TVString*>(slot) : ValueFallback::VString();
}
inline TVInt& GetRefVInt(void* slot) { return slot ? *static_cast<TVInt*>(slot) : ValueFallback::VInt(); }
inline TVString& GetRefVPath(void* slot) {
  return slot ? *static_cast<TVString*>(slot) : ValueFallback::VPath();
}
inline TVFloat& GetRefVFloat(void* slot) {
  return slot ? *static_cast<TVFloat*>(slot) : ValueFallback::VFloat();
}
inline TVText& GetRefVText(void* slot) { return slot ? *static_cast<TVText*>(slot) : ValueFallback::VText(); }
inline std::vector<bool>& GetRefVBool(void* slot) {
  return slot ? *static_cast<std::vector<bool>*>(slot) : ValueFallback::VBool();
}
