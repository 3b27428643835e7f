// Construction, destruction, assignment, reset, comparison and memory
// estimate of one field value, and the shared fallbacks of typed access.
#include "datastruct/data.h"

#include <algorithm>
#include <new>
#include <tuple>
#include <utility>

#include "baselib/log.h"
#include "datastruct/datagrp.h"

namespace {

// Compares the two coordinates field by field; it is passed by name to ListsEqual for point lists
// below.
bool PointsEqual(const TPoint& a, const TPoint& b) { return a.x == b.x && a.y == b.y; }
// Equal only when position and size all match; it also serves as the element test of rect lists.
bool RectsEqual(const TRect& a, const TRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Links fall into classes under TLink::operator==: every any link is equal to
// every other, every plain link without a target likewise, the rest by
// (target, field id, parent flag). A key per class lets two lists be
// compared as true multisets by sorting.
using TLinkKey = std::tuple<int, int, int, int, int>;
TLinkKey LinkClassKey(const TLink& link) {
  // Every any link gets the same key, so any two any links count as one class whatever else they
  // hold.
  if (link.IsAny()) return {0, 0, 0, 0, 0};
  const TObjectId& target = link.GetObjectId();
  if (target.IsNone()) return {1, 0, 0, 0, 0};
  // The last member is 1 for a parent link and 0 otherwise, so a parent link and a plain link to
  // the same target and field fall into different classes.
  return {2, target.GetTableId(), target.GetObjectId(), link.GetFieldId(), link.IsParentLink() ? 1 : 0};
}

// Same count of every equal-class, in both directions; order does not matter.
bool LinkListsEqual(const TLinks& a, const TLinks& b) {
  // Lists of different lengths can never hold the same multiset, so the sort is skipped for them.
  if (a.size() != b.size()) return false;
  std::vector<TLinkKey> keysA, keysB;
  keysA.reserve(a.size());
  keysB.reserve(b.size());
  for (const TLink& link : a) keysA.push_back(LinkClassKey(link));
  for (const TLink& link : b) keysB.push_back(LinkClassKey(link));
  // Sorting both key lists turns the multiset comparison into an element-wise one. For example, a
  // = [any, link to (3,7) field 2] and b = [link to (3,7) field 2, any] both sort to [(0,0,0,0,0),
  // (2,3,7,2,0)] and compare equal.
  std::sort(keysA.begin(), keysA.end());
  std::sort(keysB.begin(), keysB.end());
  return keysA == keysB;
}

// Element-wise and in order, unlike LinkListsEqual: the same elements in another order make the
// lists unequal.
template <class T, class Eq>
bool ListsEqual(const std::vector<T>& a, const std::vector<T>& b, Eq eq) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!eq(a[i], b[i])) return false;
  return true;
}

// Both slots hold values of kind; shared by the two comparison operations.
bool ValuesEqual(int kind, const void* a, const void* b) {
  // Any kind without a case here, VText included, gives false, so such a value never compares
  // equal even to itself.
  switch (kind) {
    case eKindBool: return SlotAs<bool>(a) == SlotAs<bool>(b);
    case eKindInt: return SlotAs<int32_t>(a) == SlotAs<int32_t>(b);
    case eKindFloat: return SlotAs<float>(a) == SlotAs<float>(b);
    case eKindString:
    case eKindPath: return SlotAs<TUtf8String>(a).Equals(SlotAs<TUtf8String>(b));
    case eKindPoint: return PointsEqual(SlotAs<TPoint>(a), SlotAs<TPoint>(b));
    case eKindRect: return RectsEqual(SlotAs<TRect>(a), SlotAs<TRect>(b));
    case eKindSprite: return SlotAs<TSprite>(a) == SlotAs<TSprite>(b);
    case eKindLink: return SlotAs<TLink>(a) == SlotAs<TLink>(b);
    case eKindVRect: return ListsEqual(SlotAs<TVRect>(a), SlotAs<TVRect>(b), RectsEqual);
    case eKindVSprite:
      return ListsEqual(SlotAs<TVSprite>(a), SlotAs<TVSprite>(b), [](const TSprite& x, const TSprite& y) { return x == y; });
    case eKindVPoint: return ListsEqual(SlotAs<TVPoint>(a), SlotAs<TVPoint>(b), PointsEqual);
    case eKindVString:
    case eKindVPath:
      return ListsEqual(SlotAs<TVString>(a), SlotAs<TVString>(b),
                        [](const TUtf8String& x, const TUtf8String& y) { return x.Equals(y); });
    // Int lists use the vector's own operator==, which also compares by position.
    case eKindVInt: return SlotAs<TVInt>(a) == SlotAs<TVInt>(b);
    case eKindVFloat:
      return ListsEqual(SlotAs<TVFloat>(a), SlotAs<TVFloat>(b), [](float x, float y) { return x == y; });
    // Link lists are the one list kind compared without regard to order.
    case eKindLinks: return LinkListsEqual(SlotAs<TLinks>(a), SlotAs<TLinks>(b));
    default: return false;  // VText never equals: writing a text list is always a change
  }
}

// Counts only the text's own bytes; callers add the size of the TUtf8String object themselves
// where it lives outside the slot.
size_t TextBytes(const TUtf8String& text) { return text.Size(); }

}  // namespace

// Slot size per kind, with 0 for an unknown kind. Strings and paths share one size, as do string
// and path lists.
int GetValueSize(int kind) {
  switch (kind) {
    case eKindBool: return sizeof(bool);
    case eKindInt: return sizeof(int32_t);
    case eKindString:
    case eKindPath: return sizeof(TUtf8String);
    case eKindFloat: return sizeof(float);
    case eKindVRect: return sizeof(TVRect);
    case eKindVSprite: return sizeof(TVSprite);
    case eKindVPoint: return sizeof(TVPoint);
    case eKindVString:
    case eKindVPath: return sizeof(TVString);
    case eKindVInt: return sizeof(TVInt);
    case eKindVFloat: return sizeof(TVFloat);
    case eKindPoint: return sizeof(TPoint);
    case eKindRect: return sizeof(TRect);
    case eKindSprite: return sizeof(TSprite);
    case eKindLink: return sizeof(TLink);
    case eKindLinks: return sizeof(TLinks);
    case eKindVText: return sizeof(TVText);
    default: return 0;
  }
}

// Unknown kinds get 1, so they never raise the alignment of a slot layout.
int GetValueAlignment(int kind) {
  switch (kind) {
    case eKindBool: return alignof(bool);
    case eKindInt: return alignof(int32_t);
    case eKindString:
    case eKindPath: return alignof(TUtf8String);
    case eKindFloat: return alignof(float);
    case eKindPoint: return alignof(TPoint);
    case eKindRect: return alignof(TRect);
    case eKindSprite: return alignof(TSprite);
    case eKindLink: return alignof(TLink);
    case eKindVRect:
    case eKindVSprite:
    case eKindVPoint:
    case eKindVString:
    case eKindVInt:
    case eKindVPath:
    case eKindVFloat:
    case eKindLinks:
    // Every list kind is given the alignment of std::vector<int>.
    case eKindVText: return alignof(std::vector<int>);
    default: return 1;
  }
}

// Defaults of a new slot: false, -1, -1.0f, empty text and lists, a zero point and a zero rect. An
// unknown kind leaves the slot unconstructed.
void ConstructValue(int kind, void* slot) {
  switch (kind) {
    case eKindBool: new (slot) bool(false); break;
    case eKindInt: new (slot) int32_t(-1); break;
    case eKindString:
    case eKindPath: new (slot) TUtf8String(); break;
    case eKindFloat: new (slot) float(-1.0f); break;
    case eKindVRect: new (slot) TVRect(); break;
    case eKindVSprite: new (slot) TVSprite(); break;
    case eKindVPoint: new (slot) TVPoint(); break;
    case eKindVString:
    case eKindVPath: new (slot) TVString(); break;
    case eKindVInt: new (slot) TVInt(); break;
    case eKindVFloat: new (slot) TVFloat(); break;
    case eKindPoint: new (slot) TPoint{0, 0}; break;
    case eKindRect: new (slot) TRect{0, 0, 0, 0}; break;
    case eKindSprite: new (slot) TSprite(); break;
    case eKindLink: new (slot) TLink(); break;
    case eKindLinks: new (slot) TLinks(); break;
    case eKindVText: new (slot) TVText(); break;
    default: break;
  }
}

// Runs the destructor only for kinds that own something; bool, int, float, point and rect need
// none. `holder` may be null.
void DestroyValue(int kind, void* slot, TDataGroup* holder) {
  switch (kind) {
    case eKindString:
    case eKindPath: SlotAs<TUtf8String>(slot).~TUtf8String(); break;
    case eKindVRect: SlotAs<TVRect>(slot).~TVRect(); break;
    case eKindVSprite: SlotAs<TVSprite>(slot).~TVSprite(); break;
    case eKindVPoint: SlotAs<TVPoint>(slot).~TVPoint(); break;
    case eKindVString:
    case eKindVPath: SlotAs<TVString>(slot).~TVString(); break;
    case eKindVInt: SlotAs<TVInt>(slot).~TVInt(); break;
    case eKindVFloat: SlotAs<TVFloat>(slot).~TVFloat(); break;
    case eKindSprite: SlotAs<TSprite>(slot).~TSprite(); break;
    case eKindLink:
      // The holding data group forgets the link's back link while the link still holds its target;
      // with a null holder this step is skipped.
      if (holder) holder->ForgetBackLink(SlotAs<TLink>(slot));
      SlotAs<TLink>(slot).~TLink();
      break;
    case eKindLinks: {
      TLinks& links = SlotAs<TLinks>(slot);
      // Each element of a link list is forgotten in the same way before the list is destroyed.
      if (holder)
        for (const TLink& link : links) holder->ForgetBackLink(link);
      links.~TLinks();
      break;
    }
    case eKindVText: SlotAs<TVText>(slot).~TVText(); break;
    default: break;
  }
}

// Both slots must already hold constructed values of this kind, since every case assigns and none
// constructs.
void AssignValue(int kind, void* slot, const void* source) {
  switch (kind) {
    case eKindBool: SlotAs<bool>(slot) = SlotAs<bool>(source); break;
    case eKindInt: SlotAs<int32_t>(slot) = SlotAs<int32_t>(source); break;
    case eKindFloat: SlotAs<float>(slot) = SlotAs<float>(source); break;
    case eKindString:
    case eKindPath: SlotAs<TUtf8String>(slot) = SlotAs<TUtf8String>(source); break;
    case eKindPoint: SlotAs<TPoint>(slot) = SlotAs<TPoint>(source); break;
    case eKindRect: SlotAs<TRect>(slot) = SlotAs<TRect>(source); break;
    // Sprites are copied through TSprite::Assign rather than plain assignment.
    case eKindSprite: SlotAs<TSprite>(slot).Assign(SlotAs<TSprite>(source)); break;
    case eKindVRect: SlotAs<TVRect>(slot) = SlotAs<TVRect>(source); break;
    case eKindVSprite: {
      TVSprite& to = SlotAs<TVSprite>(slot);
      const TVSprite& from = SlotAs<TVSprite>(source);
      // Resizing first makes the lengths match; each element is then filled by Assign, the same
      // path a single sprite takes.
      to.resize(from.size());
      for (size_t i = 0; i < from.size(); ++i) to[i].Assign(from[i]);
      break;
    }
    case eKindVPoint: SlotAs<TVPoint>(slot) = SlotAs<TVPoint>(source); break;
    case eKindVString:
    case eKindVPath: SlotAs<TVString>(slot) = SlotAs<TVString>(source); break;
    case eKindVInt: SlotAs<TVInt>(slot) = SlotAs<TVInt>(source); break;
    case eKindVFloat: SlotAs<TVFloat>(slot) = SlotAs<TVFloat>(source); break;
    case eKindVText: SlotAs<TVText>(slot) = SlotAs<TVText>(source); break;
    default: break;  // link and links: only through the data group
  }
}

// Only strings and paths are moved, leaving the source to std::move's rules. Every other kind is
// copied, and the source keeps its value.
void MoveValue(int kind, void* slot, void* source) {
  if (kind == eKindString || kind == eKindPath)
    SlotAs<TUtf8String>(slot) = std::move(SlotAs<TUtf8String>(source));
  else
    AssignValue(kind, slot, source);
}

// Unlike ConstructValue, a reset sets points and rects to all -1. It leaves every list empty and
// ints and floats at -1.
void ResetValue(int kind, void* slot) {
  switch (kind) {
    case eKindBool: SlotAs<bool>(slot) = false; break;
    case eKindInt: SlotAs<int32_t>(slot) = -1; break;
    case eKindString:
    case eKindPath: SlotAs<TUtf8String>(slot).Clear(); break;
    case eKindFloat: SlotAs<float>(slot) = -1.0f; break;
    // After this, x and y are both -1.
    case eKindPoint: SlotAs<TPoint>(slot) = TPoint{-1, -1}; break;
    case eKindRect: SlotAs<TRect>(slot) = TRect{-1, -1, -1, -1}; break;
    case eKindSprite: SlotAs<TSprite>(slot).Reset(); break;
    case eKindLink: SlotAs<TLink>(slot).Reset(); break;
    case eKindVRect: SlotAs<TVRect>(slot).clear(); break;
    case eKindVSprite: SlotAs<TVSprite>(slot).clear(); break;
    case eKindVPoint: SlotAs<TVPoint>(slot).clear(); break;
    case eKindVString:
    case eKindVPath: SlotAs<TVString>(slot).clear(); break;
    case eKindVInt: SlotAs<TVInt>(slot).clear(); break;
    case eKindVFloat: SlotAs<TVFloat>(slot).clear(); break;
    case eKindLinks: SlotAs<TLinks>(slot).clear(); break;
    case eKindVText: SlotAs<TVText>(slot).clear(); break;
    default: break;
  }
}

// Returns 0 for equal and -1 for anything else, never a positive value, so the result tells only
// equality and cannot order values.
int CompareValue(int kind, const void* slot, const void* value) { return ValuesEqual(kind, slot, value) ? 0 : -1; }

// Does the same as CompareValue; both go through ValuesEqual.
int CompareStoredValues(int kind, const void* slot, const void* other) {
  return ValuesEqual(kind, slot, other) ? 0 : -1;
}

// An estimate of the heap bytes a value owns beyond its slot. Plain kinds (bool, int, float,
// point, rect, link) count 0.
size_t GetValueMemorySize(int kind, const void* slot) {
  switch (kind) {
    case eKindString:
    case eKindPath: return TextBytes(SlotAs<TUtf8String>(slot));
    // Element count times element size; an int list of 5 entries gives 5 * sizeof(int32_t), that
    // is 20 bytes.
    case eKindVRect: return SlotAs<TVRect>(slot).size() * sizeof(TRect);
    case eKindVPoint: return SlotAs<TVPoint>(slot).size() * sizeof(TPoint);
    case eKindVInt: return SlotAs<TVInt>(slot).size() * sizeof(int32_t);
    case eKindVFloat: return SlotAs<TVFloat>(slot).size() * sizeof(float);
    case eKindVString:
    case eKindVPath: {
      size_t total = 0;
      // Each string of the list adds its object size as well as its text, because the string
      // objects live in the list's heap block and not in the slot.
      for (const TUtf8String& text : SlotAs<TVString>(slot)) total += sizeof(TUtf8String) + TextBytes(text);
      return total;
    }
    case eKindVSprite: {
      size_t total = 0;
      for (const TSprite& sprite : SlotAs<TVSprite>(slot))
        total += sizeof(TSprite) + TextBytes(sprite.GetName()) + TextBytes(sprite.GetPath());
      return total;
    }
    case eKindSprite: {
      const TSprite& sprite = SlotAs<TSprite>(slot);
      // A single sprite's object sits in the slot, so only its two texts are counted.
      return TextBytes(sprite.GetName()) + TextBytes(sprite.GetPath());
    }
    case eKindVText: {
      size_t total = 0;
      for (const TTextEntry& entry : SlotAs<TVText>(slot))
        total += TextBytes(entry.text) + TextBytes(entry.path) + sizeof(TTextEntry);
      return total;
    }
    // Only the link objects themselves are counted.
    case eKindLinks: return SlotAs<TLinks>(slot).size() * sizeof(TLink);
    default: return 0;
  }
}

namespace ValueFallback {
namespace {
// Each hand-out logs and starts from the empty value again, so a write
// through one fallback never leaks into the next reader.
template <class T>
T& Fresh(const char* kindText, const char* function, T empty) {
  // One static object per type T, so String and Path hand out the same object, and so do VString
  // and VPath. A reference kept from an earlier call is reset by the next call of the same type.
  static T value;
  ::Log::Write(LOG_MESSAGE, __FILE__, __LINE__, function, "value for %s is NULL", kindText);
  // Overwriting on every call means a caller that wrote 5 through Int() still gets 0 from the next
  // Int().
  value = std::move(empty);
  return value;
}
}  // namespace

bool& Bool() { return Fresh<bool>("bool", "GetRefBool", false); }
int32_t& Int() { return Fresh<int32_t>("int", "GetRefInt", 0); }
float& Float() { return Fresh<float>("float", "GetRefFloat", 0.0f); }
TUtf8String& String() { return Fresh<TUtf8String>("string", "GetRefString", TUtf8String()); }
TUtf8String& Path() { return Fresh<TUtf8String>("path", "GetRefPath", TUtf8String()); }
TPoint& Point() { return Fresh<TPoint>("point", "GetRefPoint", TPoint{0, 0}); }
TRect& Rect() { return Fresh<TRect>("rect", "GetRefRect", TRect{0, 0, 0, 0}); }
// Written out by hand rather than through Fresh, so the sprite is reset through TSprite::Assign
// instead of move assignment.
TSprite& Sprite() {
  static TSprite value;
  ::Log::Write(LOG_MESSAGE, __FILE__, __LINE__, "GetRefSprite", "value for sprite is NULL");
  value.Assign(TSprite());
  return value;
}
TLink& Link() { return Fresh<TLink>("TLink", "GetRefLink", TLink()); }
TLinks& Links() { return Fresh<TLinks>("list", "GetRefLinks", {}); }
TVRect& VRect() { return Fresh<TVRect>("list", "GetRefVRect", {}); }
TVSprite& VSprite() { return Fresh<TVSprite>("list", "GetRefVSprite", {}); }
TVPoint& VPoint() { return Fresh<TVPoint>("list", "GetRefVPoint", {}); }
TVString& VString() { return Fresh<TVString>("list", "GetRefVString", {}); }
TVInt& VInt() { return Fresh<TVInt>("list", "GetRefVInt", {}); }
TVString& VPath() { return Fresh<TVString>("list", "GetRefVPath", {}); }
TVFloat& VFloat() { return Fresh<TVFloat>("list", "GetRefVFloat", {}); }
TVText& VText() { return Fresh<TVText>("list", "GetRefVText", {}); }
// The bool list has its own static vector and is emptied on each call like the others.
std::vector<bool>& VBool() { return Fresh<std::vector<bool>>("list", "GetRefVBool", {}); }
}  // namespace ValueFallback
