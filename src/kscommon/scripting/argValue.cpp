// TArgValue: setters, getters, conversions and the push onto the Lua stack.
#include "kscommon/scripting/argValue.h"

#include <lua.hpp>

#include <string_view>

#include "baselib/clampToInt.h"
#include "datastruct/kestrovane.h"
#include "kscommon/scripting/kesLua.h"
#include "kscommon/scripting/luaConversion.h"
#include "kscommon/scripting/objAccess.h"

namespace {

// Drops one leading prefix only. "kespath:a.png" gives "a.png", "kespath:kespath:a" keeps its
// second prefix, and text without the prefix is returned as it is.
std::string WithoutKesPathPrefix(const std::string& text) {
  std::string_view prefix(kKesPathPrefix);
  return text.compare(0, prefix.size(), prefix) == 0 ? text.substr(prefix.size()) : text;
}

// One default-built instance per type, made on first use and kept for the program's run. Getters
// return it by reference when the value has another kind, so the reference they hand out never
// dangles.
template <class T>
const T& StaticNeutral() {
  static const T value{};
  return value;
}

// The any object is written "(-2,-2)" in texts that name objects.
bool NamesAnyObject(const std::string& text) {
  // Only text that opens with '(' is parsed. The answer then depends only on whether both parsed
  // ids equal the any object's table id and object id.
  int tableId = -1;
  int objectId = -1;
  if (text.empty() || text.front() != '(') return false;
  ReadObjectIdText(text, tableId, objectId);
  return tableId == kAnyObjectScriptId.GetTableId() && objectId == kAnyObjectScriptId.GetObjectId();
}

}  // namespace

void TArgValue::Clear() { Set(kArgNone, std::monostate()); }

// Kinds held inline get their neutral value. Codes 6 to 19 keep their kind with an empty payload.
// Anything outside 1 to 19 falls to none: SetKind(20) and SetKind(-3) both give kind none.
void TArgValue::SetKind(int kind) {
  switch (kind) {
    case kArgBool: Set(kind, false); break;
    case kArgInt: Set(kind, 0); break;
    case kArgFloat: Set(kind, 0.0); break;
    case kArgPoint: Set(kind, TPoint()); break;
    case kArgRect: Set(kind, TRect()); break;
    default:
      // Every kind held by pointer starts without a payload.
      Set(kind > kArgNone && kind < kArgAny ? kind : kArgNone, std::monostate());
      break;
  }
}

void TArgValue::Assign(const TArgValue& other) {
  kind_ = other.kind_;
  // A sprite's copy constructor leaves the picture size behind; a value
  // keeps all of it.
  if (const TSprite* sprite = std::get_if<TSprite>(&other.payload_))
    payload_.emplace<TSprite>().Assign(*sprite);
  else
    payload_ = other.payload_;
}

void TArgValue::SetBool(bool value) { Set(kArgBool, value); }
void TArgValue::SetInt(int value) { Set(kArgInt, value); }
void TArgValue::SetFloat(double value) { Set(kArgFloat, value); }
void TArgValue::SetPoint(const TPoint& value) { Set(kArgPoint, value); }
void TArgValue::SetRect(const TRect& value) { Set(kArgRect, value); }
void TArgValue::SetString(const std::string& value) { Set(kArgString, value); }
void TArgValue::SetPath(const std::string& value) { Set(kArgPath, WithoutKesPathPrefix(value)); }
// Builds the sprite in place and copies it with Assign, not the copy constructor, for the same
// reason as in Assign, so the picture size comes along.
void TArgValue::SetSprite(const TSprite& value) {
  kind_ = kArgSprite;
  payload_.emplace<TSprite>().Assign(value);
}
void TArgValue::SetLink(const TObjectHandle& value) { Set(kArgLink, value); }
void TArgValue::SetText(const TArgText& value) { Set(kArgText, value); }

// Reuses the current list only when both the kind and the held type match, so repeated Add calls
// append. Otherwise the payload is replaced by an empty list. String and path lists share one
// vector type, so the kind check alone keeps AddPath from appending to a string list.
template <class T>
std::vector<T>& TArgValue::ListFor(int kind) {
  if (kind_ != kind || !std::holds_alternative<std::vector<T>>(payload_)) Set(kind, std::vector<T>());
  return std::get<std::vector<T>>(payload_);
}

// The list setters go through ListFor and then overwrite the whole list, so any earlier elements
// are dropped.
void TArgValue::SetIntList(const std::vector<int>& list) { ListFor<int>(kArgIntList) = list; }
void TArgValue::SetFloatList(const std::vector<float>& list) { ListFor<float>(kArgFloatList) = list; }
void TArgValue::SetPointList(const std::vector<TPoint>& list) { ListFor<TPoint>(kArgPointList) = list; }
void TArgValue::SetRectList(const std::vector<TRect>& list) { ListFor<TRect>(kArgRectList) = list; }
void TArgValue::SetStringList(const std::vector<TUtf8String>& list) { ListFor<TUtf8String>(kArgStringList) = list; }
void TArgValue::SetPathList(const std::vector<TUtf8String>& list) { ListFor<TUtf8String>(kArgPathList) = list; }
void TArgValue::SetSpriteList(const std::vector<TSprite>& list) { ListFor<TSprite>(kArgSpriteList) = list; }
void TArgValue::SetLinkList(const TObjectList& list) { ListFor<TObjectHandle>(kArgLinkList) = list; }
void TArgValue::SetTextList(const std::vector<TArgText>& list) { ListFor<TArgText>(kArgTextList) = list; }

void TArgValue::AddInt(int value) { ListFor<int>(kArgIntList).push_back(value); }
void TArgValue::AddFloat(float value) { ListFor<float>(kArgFloatList).push_back(value); }
void TArgValue::AddPoint(const TPoint& value) { ListFor<TPoint>(kArgPointList).push_back(value); }
void TArgValue::AddRect(const TRect& value) { ListFor<TRect>(kArgRectList).push_back(value); }
void TArgValue::AddString(const std::string& value) {
  ListFor<TUtf8String>(kArgStringList).emplace_back(value);
}
void TArgValue::AddPath(const std::string& value) {
  ListFor<TUtf8String>(kArgPathList).emplace_back(WithoutKesPathPrefix(value));
}
// Each sprite element is built empty and then filled by Assign, so the picture size is kept, as in
// SetSprite.
void TArgValue::AddSprite(const TSprite& value) { ListFor<TSprite>(kArgSpriteList).emplace_back().Assign(value); }
void TArgValue::AddLink(const TObjectHandle& value) { ListFor<TObjectHandle>(kArgLinkList).push_back(value); }

// The getters check both the kind and the held type. A kind only declared by SetKind, which has no
// payload, therefore gets the neutral answer.
bool TArgValue::GetBool() const {
  const bool* value = Payload<bool>(kArgBool);
  return value && *value;
}
int TArgValue::GetInt() const {
  const int* value = Payload<int>(kArgInt);
  return value ? *value : 0;
}
float TArgValue::GetFloat() const {
  // Floats are held as double, and this getter narrows them to float.
  const double* value = Payload<double>(kArgFloat);
  return value ? static_cast<float>(*value) : 0.0f;
}
TPoint TArgValue::GetPoint() const {
  const TPoint* value = Payload<TPoint>(kArgPoint);
  return value ? *value : TPoint{-1, -1};
}
TRect TArgValue::GetRect() const {
  const TRect* value = Payload<TRect>(kArgRect);
  return value ? *value : TRect();
}
const std::string& TArgValue::GetString() const {
  const std::string* value = Payload<std::string>(kArgString);
  return value ? *value : StaticNeutral<std::string>();
}
const std::string& TArgValue::GetPath() const {
  const std::string* value = Payload<std::string>(kArgPath);
  return value ? *value : StaticNeutral<std::string>();
}
const TSprite& TArgValue::GetSprite() const {
  const TSprite* value = Payload<TSprite>(kArgSprite);
  return value ? *value : StaticNeutral<TSprite>();
}
const TObjectHandle& TArgValue::GetLink() const {
  const TObjectHandle* value = Payload<TObjectHandle>(kArgLink);
  return value ? *value : StaticNeutral<TObjectHandle>();
}
const TArgText& TArgValue::GetText() const {
  const TArgText* value = Payload<TArgText>(kArgText);
  return value ? *value : StaticNeutral<TArgText>();
}

// Expands to one getter per list kind. Each returns the stored list, or a shared empty list of its
// element type when the kind differs.
#define KS_LIST_GETTER(Name, Element, Kind)                          \
  const std::vector<Element>& TArgValue::Name() const {              \
    const std::vector<Element>* list = Payload<std::vector<Element>>(Kind); \
    return list ? *list : StaticNeutral<std::vector<Element>>();     \
  }
KS_LIST_GETTER(GetIntList, int, kArgIntList)
KS_LIST_GETTER(GetFloatList, float, kArgFloatList)
KS_LIST_GETTER(GetPointList, TPoint, kArgPointList)
KS_LIST_GETTER(GetRectList, TRect, kArgRectList)
KS_LIST_GETTER(GetStringList, TUtf8String, kArgStringList)
KS_LIST_GETTER(GetPathList, TUtf8String, kArgPathList)
KS_LIST_GETTER(GetSpriteList, TSprite, kArgSpriteList)
KS_LIST_GETTER(GetLinkList, TObjectHandle, kArgLinkList)
KS_LIST_GETTER(GetTextList, TArgText, kArgTextList)
#undef KS_LIST_GETTER

bool TArgValue::ToInt() {
  // An int stays as it is, and only a float is converted, through ClampToInt. Every other kind,
  // none included, returns false and keeps its payload.
  if (kind_ == kArgInt) return true;
  const double* value = Payload<double>(kArgFloat);
  if (!value) return false;
  SetInt(ClampToInt(*value));
  return true;
}

// Kind none reads the neutral empty float list, so it becomes an empty int list. Any kind other
// than a float list fails unchanged.
bool TArgValue::ToIntList() {
  if (kind_ == kArgIntList) return true;
  if (kind_ != kArgNone && kind_ != kArgFloatList) return false;
  std::vector<int> converted;
  for (float element : GetFloatList()) converted.push_back(ClampToInt(element));
  SetIntList(converted);
  return true;
}

// The cases are tried in order: a link stays, none gives an empty link, and only a string goes
// further. An empty string gives an empty link. "(-2,-2)" gives the project's any object, or an
// empty link when there is no script project. Any other text goes to the lookup, and if the lookup
// fails the value stays a string.
bool TArgValue::ToLink() {
  if (kind_ == kArgLink) return true;
  if (kind_ == kArgNone) {
    SetLink(TObjectHandle());
    return true;
  }
  if (kind_ != kArgString) return false;
  const std::string text = GetString();
  if (text.empty()) {
    SetLink(TObjectHandle());
    return true;
  }
  if (NamesAnyObject(text)) {
    TKestrovane* project = GetScriptProject();
    SetLink(project ? project->GetAnyObject() : TObjectHandle());
    return true;
  }
  TObjectHandle found;
  if (!FindObjectByPathOrId(text, found, true)) return false;
  SetLink(found);
  return true;
}

// All or nothing: the first element that names no object returns false and leaves the string list
// in place. Each element goes only through the path-or-id lookup, without ToLink's cases for ""
// and "(-2,-2)".
bool TArgValue::ToLinkList() {
  if (kind_ == kArgLinkList) return true;
  if (kind_ != kArgNone && kind_ != kArgStringList) return false;
  TObjectList objects;
  for (const TUtf8String& text : GetStringList()) {
    TObjectHandle found;
    if (!FindObjectByPathOrId(text.CStr(), found, true)) return false;
    objects.push_back(std::move(found));
  }
  SetLinkList(objects);
  return true;
}

void TArgValue::PushToLua(lua_State* L) const {
  // A declared kind without a payload pushes nothing, like kind none.
  if (std::holds_alternative<std::monostate>(payload_)) return;
  // The float, point, rect and string cases read the variant with std::get. This relies on each
  // non-empty payload holding the type that matches its kind, which every setter and Assign keep.
  switch (kind_) {
    case kArgBool: lua_pushboolean(L, GetBool()); break;
    case kArgInt: lua_pushinteger(L, GetInt()); break;
    case kArgFloat: lua_pushnumber(L, std::get<double>(payload_)); break;
    case kArgPoint: LuaPushPoint(L, std::get<TPoint>(payload_)); break;
    case kArgRect: LuaPushRect(L, std::get<TRect>(payload_)); break;
    case kArgString:
    case kArgPath: {
      const std::string& text = std::get<std::string>(payload_);
      lua_pushlstring(L, text.data(), text.size());
      break;
    }
    case kArgSprite: LuaPushSprite(L, GetSprite()); break;
    case kArgLink: LuaPushObject(L, GetLink()); break;
    case kArgText: LuaPushText(L, GetText()); break;
    case kArgIntList: LuaPushIntList(L, GetIntList()); break;
    case kArgFloatList: LuaPushFloatList(L, GetFloatList()); break;
    case kArgPointList: LuaPushPointList(L, GetPointList()); break;
    case kArgRectList: LuaPushRectList(L, GetRectList()); break;
    case kArgStringList: LuaPushStringList(L, GetStringList()); break;
    // A path list reaches Lua in the same form as a string list.
    case kArgPathList: LuaPushStringList(L, GetPathList()); break;
    case kArgSpriteList: LuaPushSpriteList(L, GetSpriteList()); break;
    case kArgLinkList: LuaPushObjectList(L, GetLinkList()); break;
    case kArgTextList: LuaPushTextList(L, GetTextList()); break;
    default: break;
  }
}

// Created on the first call and shared by every caller, so each read sees whatever the last writer
// left in it.
TArgValue& LastCommandResult() {
  static TArgValue result;
  return result;
}
