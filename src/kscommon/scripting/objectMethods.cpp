// The read methods of object values and the small writes (name, link,
// text). Each method is thin: it checks self (which may raise) before
// anything of ours exists, and then holds only plain values and pointers
// while it pushes, so a Lua error can never skip a destructor. Values are
// pushed straight from the object's stored fields; the one copy (the linked
// objects) lives in a Lua-owned box.
#include "kscommon/scripting/objectMethods.h"

#include <lua.hpp>

#include <string_view>

#include "baselib/clampToInt.h"
#include "datastruct/data.h"
#include "datastruct/kestrovane.h"
#include "datastruct/neutralvalues.h"
#include "kscommon/scripting/kesLua.h"
#include "kscommon/scripting/luaBox.h"
#include "kscommon/scripting/luaConversion.h"
#include "kscommon/scripting/objAccess.h"
#include "kscommon/scripting/objectClass.h"
#include "kstables/gameXmlNames.h"

namespace {

// A field id argument: a number (or a numeric text), held in the int range.
// Every getter starts here, so the common case asks Lua once.
bool FieldArg(lua_State* L, int index, int& fieldId) {
  double number = lua_tonumber(L, index);
  if (number == 0 && !lua_isnumber(L, index)) return false;
  fieldId = ClampToInt(number);
  return true;
}

// The stored value of a field of that kind; null for an invalid object or
// a field not declared with it (the data store logs the latter).
template <class T>
const T* Stored(const TKestrovaneObject* object, int fieldId, int kind) {
  if (object->IsInvalid()) return nullptr;
  return static_cast<const T*>(object->GetValuePtr(fieldId, kind));
}

TKestrovane* OwnerOf(const TKestrovaneObject* object) {
  return object->GetOwner() ? object->GetOwner() : GetScriptProject();
}

// The language of the text methods: the argument when it is a number, else
// the object id of the game's standard language (-1 when it has none).
int LanguageArg(lua_State* L, int index, const TKestrovaneObject* object) {
  if (lua_isnumber(L, index)) return ClampToInt(lua_tonumber(L, index));
  TKestrovane* project = OwnerOf(object);
  TKestrovaneObject* game = project ? project->GetGameObjectPtr() : nullptr;
  TKestrovaneObject* language = game ? game->GetLink(xmlname::GameStandardLanguage) : nullptr;
  return language ? language->GetObjectId().GetObjectId() : -1;
}

// The text list of the text object a link field of the object points to;
// null when the field links nothing or the target keeps no such list.
TVText* LinkedTextList(const TKestrovaneObject* object, int fieldId) {
  TKestrovaneObject* text = object->GetLink(fieldId);
  if (!text || text->IsInvalid()) return nullptr;
  if (GetFieldKindOfTable(text->GetObjectId().GetTableId(), xmlname::TextTextLanguages) != eKindVText) return nullptr;
  const TVText* list = nullptr;
  text->GetVTextRef(xmlname::TextTextLanguages, &list);
  // The list is the object's own storage: the text methods change it in
  // place, without notification, like the editor's text fields do.
  return const_cast<TVText*>(list);
}

TTextEntry* FindEntry(TVText* list, int language) {
  if (!list) return nullptr;
  for (TTextEntry& entry : *list)
    if (entry.language == language) return &entry;
  return nullptr;
}

// Plain C++ work kept out of the methods' frames: these hold strings and
// handles only while no Lua function runs.
TKestrovaneObject* ResolveRelative(TKestrovaneObject* start, std::string_view path) {
  TObjectHandle reached(start);
  if (!FindObjectByNameRelative(path, reached, true)) return nullptr;
  // Objects reached by a path belong to the project, which keeps them.
  return reached.Get();
}

void Rename(TKestrovaneObject* object, const char* name, size_t length) {
  object->SetName(TUtf8String(name, name + length));
}

void SetEntryText(TKestrovaneObject* object, int fieldId, int language, const char* text, size_t length) {
  TVText* list = LinkedTextList(object, fieldId);
  if (!list) return;
  TTextEntry* entry = FindEntry(list, language);
  if (!entry) {
    entry = &list->emplace_back();
    entry->language = language;
  }
  entry->text.AssignRange(text, text + length);
}

int IsEmpty(lua_State* L) {
  TKestrovaneObject* self = CheckObjectSelf(L);
  lua_pushboolean(L, self->IsInvalid());
  return 1;
}

int IsAnyObject(lua_State* L) {
  TKestrovaneObject* self = CheckObjectSelf(L);
  lua_pushboolean(L, self->IsAny());
  return 1;
}

int GetId(lua_State* L) {
  TKestrovaneObject* self = CheckObjectSelf(L);
  const TObjectId& id = self->IsAny() ? kAnyObjectScriptId : self->GetObjectId();
  lua_createtable(L, 0, 2);
  lua_pushinteger(L, id.GetTableId());
  lua_setfield(L, -2, "tableId");
  lua_pushinteger(L, id.GetObjectId());
  lua_setfield(L, -2, "id");
  return 1;
}

int GetParent(lua_State* L) {
  TKestrovaneObject* self = CheckObjectSelf(L);
  LuaPushObjectHandle(L, self->IsInvalid() ? nullptr : self->GetParent());
  return 1;
}

int GetObject(lua_State* L) {
  TKestrovaneObject* self = CheckObjectSelf(L);
  if (lua_type(L, 2) != LUA_TSTRING) return 0;
  size_t length = 0;
  const char* path = lua_tolstring(L, 2, &length);
  LuaPushObjectHandle(L, length == 0 ? self : ResolveRelative(self, std::string_view(path, length)));
  return 1;
}

int GetName(lua_State* L) {
  TKestrovaneObject* self = CheckObjectSelf(L);
  lua_pushstring(L, self->GetName().CStr());
  return 1;
}

int SetName(lua_State* L) {
  TKestrovaneObject* self = CheckObjectSelf(L);
  if (lua_type(L, 2) != LUA_TSTRING) return 0;
  size_t length = 0;
  const char* name = lua_tolstring(L, 2, &length);
  Rename(self, name, length);
  return 0;
}

int ClearLink(lua_State* L) {
  TKestrovaneObject* self = CheckObjectSelf(L);
  int fieldId = 0;
  if (FieldArg(L, 2, fieldId)) self->ClearLink(fieldId, true);
  return 0;
}

int SetTextStr(lua_State* L) {
  TKestrovaneObject* self = CheckObjectSelf(L);
  int fieldId = 0;
  if (!FieldArg(L, 2, fieldId) || lua_type(L, 3) != LUA_TSTRING) return 0;
  int language = LanguageArg(L, 4, self);
  size_t length = 0;
  const char* text = lua_tolstring(L, 3, &length);
  SetEntryText(self, fieldId, language, text, length);
  return 0;
}

// The getters of one field: check self, take the field id (no id, no
// result), push what Push reads of the field.
template <void (*Push)(lua_State*, const TKestrovaneObject*, int)>
int FieldGetter(lua_State* L) {
  TKestrovaneObject* self = CheckObjectSelf(L);
  int fieldId = 0;
  if (!FieldArg(L, 2, fieldId)) return 0;
  Push(L, self, fieldId);
  return 1;
}

void PushInt(lua_State* L, const TKestrovaneObject* self, int fieldId) { lua_pushinteger(L, self->GetInt(fieldId)); }
void PushFloat(lua_State* L, const TKestrovaneObject* self, int fieldId) {
  lua_pushnumber(L, self->GetFloat(fieldId));
}
void PushBool(lua_State* L, const TKestrovaneObject* self, int fieldId) {
  lua_pushboolean(L, self->GetBool(fieldId));
}
void PushStr(lua_State* L, const TKestrovaneObject* self, int fieldId) {
  lua_pushstring(L, self->GetStringRef(fieldId).CStr());
}
void PushPath(lua_State* L, const TKestrovaneObject* self, int fieldId) {
  const TUtf8String* path = Stored<TUtf8String>(self, fieldId, eKindPath);
  LuaPushSlashPath(L, path ? *path : Neutral::Text());
}
void PushSprite(lua_State* L, const TKestrovaneObject* self, int fieldId) {
  LuaPushSprite(L, self->GetSprite(fieldId));
}
void PushRect(lua_State* L, const TKestrovaneObject* self, int fieldId) { LuaPushRect(L, self->GetRect(fieldId)); }
void PushPoint(lua_State* L, const TKestrovaneObject* self, int fieldId) {
  LuaPushPoint(L, self->GetPoint(fieldId));
}
void PushLink(lua_State* L, const TKestrovaneObject* self, int fieldId) {
  LuaPushObjectHandle(L, self->GetLink(fieldId));
}
void PushLinks(lua_State* L, const TKestrovaneObject* self, int fieldId) {
  // A held copy: releasing an object value while the values are made may
  // end an object and with it links in stored lists.
  TObjectList* linked = LuaNewBox<TObjectList>(L);
  self->GetLinks(fieldId, 0, *linked);
  LuaPushObjectList(L, *linked);
}
// The list getters push the stored list itself; an absent one is empty.
template <class T, int Kind, void (*PushList)(lua_State*, const T&)>
void PushStoredList(lua_State* L, const TKestrovaneObject* self, int fieldId) {
  static const T empty;
  const T* list = Stored<T>(self, fieldId, Kind);
  PushList(L, list ? *list : empty);
}
void PushTextStr(lua_State* L, const TKestrovaneObject* self, int fieldId) {
  const TTextEntry* entry = FindEntry(LinkedTextList(self, fieldId), LanguageArg(L, 3, self));
  lua_pushstring(L, entry ? entry->text.CStr() : "");
}

const luaL_Reg kMethods[] = {
    {"isEmpty", IsEmpty},
    {"isAnyObject", IsAnyObject},
    {"getId", GetId},
    {"getParent", GetParent},
    {"getObject", GetObject},
    {"getName", GetName},
    {"setName", SetName},
    {"setValue", ObjectSetValue},
    {"clearLink", ClearLink},
    {"setTextStr", SetTextStr},
    {"getInt", FieldGetter<PushInt>},
    {"getFloat", FieldGetter<PushFloat>},
    {"getBool", FieldGetter<PushBool>},
    {"getStr", FieldGetter<PushStr>},
    {"getPath", FieldGetter<PushPath>},
    {"getSprite", FieldGetter<PushSprite>},
    {"getRect", FieldGetter<PushRect>},
    {"getPoint", FieldGetter<PushPoint>},
    {"getLink", FieldGetter<PushLink>},
    {"getLinks", FieldGetter<PushLinks>},
    {"getPoints", FieldGetter<PushStoredList<TVPoint, eKindVPoint, LuaPushPointList>>},
    {"getRects", FieldGetter<PushStoredList<TVRect, eKindVRect, LuaPushRectList>>},
    {"getSprites", FieldGetter<PushStoredList<TVSprite, eKindVSprite, LuaPushSpriteList>>},
    {"getPaths", FieldGetter<PushStoredList<TVString, eKindVPath, LuaPushStringList>>},
    {"getInts", FieldGetter<PushStoredList<TVInt, eKindVInt, LuaPushIntList>>},
    {"getFloats", FieldGetter<PushStoredList<TVFloat, eKindVFloat, LuaPushFloatList>>},
    {"getTexts", FieldGetter<PushStoredList<TVText, eKindVText, LuaPushTextEntryList>>},
    {"getTextStr", FieldGetter<PushTextStr>},
};

}  // namespace

TKestrovaneObject* CheckObjectSelf(lua_State* L) {
  // The auxiliary library's check, with the metatable at hand as an upvalue
  // instead of looked up by name: every method call passes here.
  void* data = lua_touserdata(L, 1);
  if (data && lua_getmetatable(L, 1)) {
    bool ours = lua_rawequal(L, -1, lua_upvalueindex(1));
    lua_pop(L, 1);
    if (ours) {
      TKestrovaneObject* object = static_cast<TObjectHandle*>(data)->Get();
      if (object) return object;
      // The project outlives the state, so its empty object stays.
      return GetScriptProject()->GetEmptyObject().Get();
    }
  }
  luaL_typerror(L, 1, kObjectClassName);
  return nullptr;
}

void RegisterObjectMethods(lua_State* L, int methods, int metatable) {
  for (const luaL_Reg& method : kMethods) {
    lua_pushvalue(L, metatable);
    lua_pushcclosure(L, method.func, 1);
    lua_setfield(L, methods, method.name);
  }
}
