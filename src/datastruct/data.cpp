// Construction, destruction, assignment, reset, comparison and memory
// estimate of one field value, and the shared fallbacks of typed access.
#include "datastruct/data.h"

#include <algorithm>
#include <new>
#include <tuple>

#include "baselib/log.h"
#include "datastruct/datagrp.h"

namespace {

template <class T>
T& As(void* slot) {
  return *static_cast<T*>(slot);
}
template <class T>
const T& As(const void* slot) {
  return *static_cast<const T*>(slot);
}

bool PointsEqual(const TPoint& a, const TPoint& b) { return a.x == b.x && a.y == b.y; }
bool RectsEqual(const TRect& a, const TRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Links fall into classes under TLink::operator==: every any link is equal to
// every other, every plain link without a target likewise, the rest by
// (target, field id, parent flag). A key per class lets two lists be
// compared as true multisets by sorting.
using TLinkKey = std::tuple<int, int, int, int, int>;
TLinkKey LinkClassKey(const TLink& link) {
  if (link.IsAny()) return {0, 0, 0, 0, 0};
  const TObjectId& target = link.GetObjectId();
  if (target.IsNone()) return {1, 0, 0, 0, 0};
  return {2, target.GetTableId(), target.GetObjectId(), link.GetFieldId(), link.IsParentLink() ? 1 : 0};
}

// Same count of every equal-class, in both directions; order does not matter.
bool LinkListsEqual(const TLinks& a, const TLinks& b) {
  if (a.size() != b.size()) return false;
  std::vector<TLinkKey> keysA, keysB;
  keysA.reserve(a.size());
  keysB.reserve(b.size());
  for (const TLink& link : a) keysA.push_back(LinkClassKey(link));
  for (const TLink& link : b) keysB.push_back(LinkClassKey(link));
  std::sort(keysA.begin(), keysA.end());
  std::sort(keysB.begin(), keysB.end());
  return keysA == keysB;
}

template <class T, class Eq>
bool ListsEqual(const std::vector<T>& a, const std::vector<T>& b, Eq eq) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!eq(a[i], b[i])) return false;
  return true;
}

// Both slots hold values of kind; shared by the two comparison operations.
bool ValuesEqual(int kind, const void* a, const void* b) {
  switch (kind) {
    case eKindBool: return As<bool>(a) == As<bool>(b);
    case eKindInt: return As<int32_t>(a) == As<int32_t>(b);
    case eKindFloat: return As<float>(a) == As<float>(b);
    case eKindString:
    case eKindPath: return As<TUtf8String>(a).Equals(As<TUtf8String>(b));
    case eKindPoint: return PointsEqual(As<TPoint>(a), As<TPoint>(b));
    case eKindRect: return RectsEqual(As<TRect>(a), As<TRect>(b));
    case eKindSprite: return As<TSprite>(a) == As<TSprite>(b);
    case eKindLink: return As<TLink>(a) == As<TLink>(b);
    case eKindVRect: return ListsEqual(As<TVRect>(a), As<TVRect>(b), RectsEqual);
    case eKindVSprite:
      return ListsEqual(As<TVSprite>(a), As<TVSprite>(b), [](const TSprite& x, const TSprite& y) { return x == y; });
    case eKindVPoint: return ListsEqual(As<TVPoint>(a), As<TVPoint>(b), PointsEqual);
    case eKindVString:
    case eKindVPath:
      return ListsEqual(As<TVString>(a), As<TVString>(b),
                        [](const TUtf8String& x, const TUtf8String& y) { return x.Equals(y); });
    case eKindVInt: return As<TVInt>(a) == As<TVInt>(b);
    case eKindVFloat:
      return ListsEqual(As<TVFloat>(a), As<TVFloat>(b), [](float x, float y) { return x == y; });
    case eKindLinks: return LinkListsEqual(As<TLinks>(a), As<TLinks>(b));
    default: return false;  // VText never equals: writing a text list is always a change
  }
}

size_t TextBytes(const TUtf8String& text) { return text.Size(); }

}  // namespace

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
    case eKindVText: return alignof(std::vector<int>);
    default: return 1;
  }
}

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

void DestroyValue(int kind, void* slot, TDataGroup* holder) {
  switch (kind) {
    case eKindString:
    case eKindPath: As<TUtf8String>(slot).~TUtf8String(); break;
    case eKindVRect: As<TVRect>(slot).~TVRect(); break;
    case eKindVSprite: As<TVSprite>(slot).~TVSprite(); break;
    case eKindVPoint: As<TVPoint>(slot).~TVPoint(); break;
    case eKindVString:
    case eKindVPath: As<TVString>(slot).~TVString(); break;
    case eKindVInt: As<TVInt>(slot).~TVInt(); break;
    case eKindVFloat: As<TVFloat>(slot).~TVFloat(); break;
    case eKindSprite: As<TSprite>(slot).~TSprite(); break;
    case eKindLink:
      if (holder) holder->ForgetBackLink(As<TLink>(slot));
      As<TLink>(slot).~TLink();
      break;
    case eKindLinks: {
      TLinks& links = As<TLinks>(slot);
      if (holder)
        for (const TLink& link : links) holder->ForgetBackLink(link);
      links.~TLinks();
      break;
    }
    case eKindVText: As<TVText>(slot).~TVText(); break;
    default: break;
  }
}

void AssignValue(int kind, void* slot, const void* source) {
  switch (kind) {
    case eKindBool: As<bool>(slot) = As<bool>(source); break;
    case eKindInt: As<int32_t>(slot) = As<int32_t>(source); break;
    case eKindFloat: As<float>(slot) = As<float>(source); break;
    case eKindString:
    case eKindPath: As<TUtf8String>(slot) = As<TUtf8String>(source); break;
    case eKindPoint: As<TPoint>(slot) = As<TPoint>(source); break;
    case eKindRect: As<TRect>(slot) = As<TRect>(source); break;
    case eKindSprite: As<TSprite>(slot).Assign(As<TSprite>(source)); break;
    case eKindVRect: As<TVRect>(slot) = As<TVRect>(source); break;
    case eKindVSprite: {
      TVSprite& to = As<TVSprite>(slot);
      const TVSprite& from = As<TVSprite>(source);
      to.resize(from.size());
      for (size_t i = 0; i < from.size(); ++i) to[i].Assign(from[i]);
      break;
    }
    case eKindVPoint: As<TVPoint>(slot) = As<TVPoint>(source); break;
    case eKindVString:
    case eKindVPath: As<TVString>(slot) = As<TVString>(source); break;
    case eKindVInt: As<TVInt>(slot) = As<TVInt>(source); break;
    case eKindVFloat: As<TVFloat>(slot) = As<TVFloat>(source); break;
    case eKindVText: As<TVText>(slot) = As<TVText>(source); break;
    default: break;  // link and links: only through the data group
  }
}

void ResetValue(int kind, void* slot) {
  switch (kind) {
    case eKindBool: As<bool>(slot) = false; break;
    case eKindInt: As<int32_t>(slot) = -1; break;
    case eKindString:
    case eKindPath: As<TUtf8String>(slot).Clear(); break;
    case eKindFloat: As<float>(slot) = -1.0f; break;
    case eKindPoint: As<TPoint>(slot) = TPoint{-1, -1}; break;
    case eKindRect: As<TRect>(slot) = TRect{-1, -1, -1, -1}; break;
    case eKindSprite: As<TSprite>(slot).Reset(); break;
    case eKindLink: As<TLink>(slot).Reset(); break;
    case eKindVRect: As<TVRect>(slot).clear(); break;
    case eKindVSprite: As<TVSprite>(slot).clear(); break;
    case eKindVPoint: As<TVPoint>(slot).clear(); break;
    case eKindVString:
    case eKindVPath: As<TVString>(slot).clear(); break;
    case eKindVInt: As<TVInt>(slot).clear(); break;
    case eKindVFloat: As<TVFloat>(slot).clear(); break;
    case eKindLinks: As<TLinks>(slot).clear(); break;
    case eKindVText: As<TVText>(slot).clear(); break;
    default: break;
  }
}

int CompareValue(int kind, const void* slot, const void* value) { return ValuesEqual(kind, slot, value) ? 0 : -1; }

int CompareStoredValues(int kind, const void* slot, const void* other) {
  return ValuesEqual(kind, slot, other) ? 0 : -1;
}

size_t GetValueMemorySize(int kind, const void* slot) {
  switch (kind) {
    case eKindString:
    case eKindPath: return TextBytes(As<TUtf8String>(slot));
    case eKindVRect: return As<TVRect>(slot).size() * sizeof(TRect);
    case eKindVPoint: return As<TVPoint>(slot).size() * sizeof(TPoint);
    case eKindVInt: return As<TVInt>(slot).size() * sizeof(int32_t);
    case eKindVFloat: return As<TVFloat>(slot).size() * sizeof(float);
    case eKindVString:
    case eKindVPath: {
      size_t total = 0;
      for (const TUtf8String& text : As<TVString>(slot)) total += sizeof(TUtf8String) + TextBytes(text);
      return total;
    }
    case eKindVSprite: {
      size_t total = 0;
      for (const TSprite& sprite : As<TVSprite>(slot))
        total += sizeof(TSprite) + TextBytes(sprite.GetName()) + TextBytes(sprite.GetPath());
      return total;
    }
    case eKindSprite: {
      const TSprite& sprite = As<TSprite>(slot);
      return TextBytes(sprite.GetName()) + TextBytes(sprite.GetPath());
    }
    case eKindVText: {
      size_t total = 0;
      for (const TTextEntry& entry : As<TVText>(slot))
        total += TextBytes(entry.text) + TextBytes(entry.path) + sizeof(TTextEntry);
      return total;
    }
    case eKindLinks: return As<TLinks>(slot).size() * sizeof(TLink);
    default: return 0;
  }
}

namespace ValueFallback {
namespace {
// Each hand-out logs and starts from the empty value again, so a write
// through one fallback never leaks into the next reader.
template <class T>
T& Fresh(const char* kindText, const char* function, T empty) {
  static T value;
  ::Log::Write(LOG_MESSAGE, __FILE__, __LINE__, function, "value for %s is NULL", kindText);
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
std::vector<bool>& VBool() { return Fresh<std::vector<bool>>("list", "GetRefVBool", {}); }
}  // namespace ValueFallback
