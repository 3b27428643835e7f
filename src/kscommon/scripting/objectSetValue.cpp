// setValue(fieldId, value): writes a Lua value into a field of the object by
// the Lua type of the value and the kind of the field, with notification on
// change. It is the one object method that raises errors of its own; they
// are raised from ObjectSetValue itself after the write has ended, and the
// lists a table is read into live in Lua-owned boxes, so no error ever skips
// a destructor of ours.
#include <lua.hpp>

#include <string_view>

#include "baselib/clampToInt.h"
#include "datastruct/kestrovane.h"
#include "kscommon/scripting/luaBox.h"
#include "kscommon/scripting/luaConversion.h"
#include "kscommon/scripting/objAccess.h"
#include "kscommon/scripting/objectClass.h"
#include "kscommon/scripting/objectMethods.h"

namespace {

// Self stays at 1, the field id is at 2.
constexpr int kFieldIndex = 2;
constexpr int kValueIndex = 3;

enum class TWrite { kDone, kFailed, kNotAnObject };

TWrite Result(bool written) { return written ? TWrite::kDone : TWrite::kFailed; }

// Plain C++ work (texts, handles), called while no Lua function runs.
bool WriteText(TKestrovaneObject* self, int fieldId, int kind, const char* text, size_t length) {
  std::string_view value(text, length);
  switch (kind) {
    case eKindString: return self->SetStringUtf8(fieldId, TUtf8String(text, text + length), kWriteNotifyOnChange);
    case eKindPath: return self->SetPath(fieldId, std::filesystem::path(value), kWriteNotifyOnChange);
    case eKindLink: {
      TObjectHandle found;
      return FindObjectByPathOrId(value, found, true) && self->AddLink(fieldId, found.GetObjectId(), true);
    }
    default: return false;
  }
}

bool WriteObject(TKestrovaneObject* self, int fieldId, const TObjectHandle& object) {
  // The any object stands for a link to any object, which has a form of its own.
  if (object.IsAny()) return self->SetLinkAny(fieldId, true);
  return self->AddLink(fieldId, object.GetObjectId(), true);
}

// A table read into a box, then written with the field's setter.
template <class T, bool (*Read)(lua_State*, int, T&), bool (TKestrovaneObject::*Set)(int, const T&, int)>
TWrite WriteBoxed(lua_State* L, TKestrovaneObject* self, int fieldId) {
  T* value = LuaNewBox<T>(L);
  return Result(Read(L, kValueIndex, *value) && (self->*Set)(fieldId, *value, kWriteNotifyOnChange));
}

TWrite WriteTable(lua_State* L, TKestrovaneObject* self, int fieldId, int kind) {
  switch (kind) {
    case eKindPoint: {
      TPoint point;
      return Result(LuaReadPoint(L, kValueIndex, point) && self->SetPoint(fieldId, point, kWriteNotifyOnChange));
    }
    case eKindRect: {
      TRect rect;
      return Result(LuaReadRect(L, kValueIndex, rect) && self->SetRect(fieldId, rect, kWriteNotifyOnChange));
    }
    case eKindSprite: return WriteBoxed<TSprite, LuaReadSprite, &TKestrovaneObject::SetSprite>(L, self, fieldId);
    case eKindVRect: return WriteBoxed<TVRect, LuaReadRectList, &TKestrovaneObject::SetVRect>(L, self, fieldId);
    case eKindVSprite:
      return WriteBoxed<TVSprite, LuaReadSpriteList, &TKestrovaneObject::SetVSprite>(L, self, fieldId);
    case eKindVPoint: return WriteBoxed<TVPoint, LuaReadPointList, &TKestrovaneObject::SetVPoint>(L, self, fieldId);
    case eKindVText: return WriteBoxed<TVText, LuaReadTextEntryList, &TKestrovaneObject::SetVText>(L, self, fieldId);
    case eKindLinks: {
      // Links take a notify flag of their own; true notifies on a change.
      TObjectList* list = LuaNewBox<TObjectList>(L);
      return Result(LuaReadObjectList(L, kValueIndex, *list) && self->SetLinks(fieldId, *list, true));
    }
    default: return TWrite::kFailed;
  }
}

TWrite WriteValue(lua_State* L, TKestrovaneObject* self, int fieldId) {
  int type = lua_type(L, kValueIndex);
  switch (type) {
    case LUA_TBOOLEAN:
      return Result(self->SetBool(fieldId, lua_toboolean(L, kValueIndex) != 0, kWriteNotifyOnChange));
    case LUA_TNUMBER:
    case LUA_TSTRING:
    case LUA_TTABLE:
    case LUA_TUSERDATA: break;
    default: return TWrite::kDone;  // nil, functions, threads and light userdata write nothing
  }
  int kind = self->IsInvalid() ? -1 : self->GetFieldKind(fieldId);
  if (type == LUA_TNUMBER) {
    double number = lua_tonumber(L, kValueIndex);
    switch (kind) {
      case eKindInt: return Result(self->SetInt(fieldId, ClampToInt(number), kWriteNotifyOnChange));
      case eKindFloat: return Result(self->SetFloat(fieldId, static_cast<float>(number), kWriteNotifyOnChange));
      // Lua's truth: every number, 0 included, is true.
      case eKindBool: return Result(self->SetBool(fieldId, true, kWriteNotifyOnChange));
      default: return TWrite::kFailed;
    }
  }
  if (type == LUA_TSTRING) {
    size_t length = 0;
    const char* text = lua_tolstring(L, kValueIndex, &length);
    return Result(WriteText(self, fieldId, kind, text, length));
  }
  if (type == LUA_TTABLE) return WriteTable(L, self, fieldId, kind);
  if (kind != eKindLink) return TWrite::kFailed;
  const TObjectHandle* object = LuaTestObject(L, kValueIndex);
  if (!object) return TWrite::kNotAnObject;
  return Result(WriteObject(self, fieldId, *object));
}

int RaiseFailure(lua_State* L, TKestrovaneObject* self, const char* format) {
  TKestrovane* project = self->GetOwner();
  int tableId = self->GetObjectId().GetTableId();
  const char* tableName = project ? project->GetKesTableName(tableId, false).c_str() : "";
  return luaL_error(L, format, self->GetName().CStr(), tableName, static_cast<int>(self->GetObjectId().GetObjectId()));
}

}  // namespace

int ObjectSetValue(lua_State* L) {
  TKestrovaneObject* self = CheckObjectSelf(L);
  if (!lua_isnumber(L, kFieldIndex))
    return RaiseFailure(L, self, "call to setValue on object %s (%s,%d) failed, first argument is not a number.\n");
  int fieldId = ClampToInt(lua_tonumber(L, kFieldIndex));
  switch (WriteValue(L, self, fieldId)) {
    case TWrite::kDone: return 0;
    case TWrite::kNotAnObject: return luaL_typerror(L, kValueIndex, kObjectClassName);
    case TWrite::kFailed: break;
  }
  return RaiseFailure(L, self, "call to setValue on object %s (%s,%d) failed\n");
}
