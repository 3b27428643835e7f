// Calling script functions with typed arguments and checked results, event
// handlers with one object, and setting a global to an object. Each call
// runs inside lua_cpcall: a missing function, an error of the script, and an
// error of a global's metamethod (a script may guard its globals) all end
// there and are logged, never in Lua's panic function. The function run
// protected holds only pointers to the caller's values, so an error skips no
// destructor. A call that ran out of memory is followed by a full collection
// (luaFailedRun.h).
#include <lua.hpp>

#include "baselib/clampToInt.h"
#include "baselib/log.h"
#include "kscommon/scripting/argValue.h"
#include "kscommon/scripting/kesLua.h"
#include "kscommon/scripting/luaConversion.h"
#include "kscommon/scripting/luaFailedRun.h"
#include "kscommon/scripting/objectClass.h"


struct TKesLua::TCall {
  const std::string& name;
  const std::vector<TArgValue>* arguments = nullptr;
  std::vector<TArgValue>* results = nullptr;
  // An event handler gets one object, or nil for none.
  bool isEvent = false;
  const TObjectHandle* eventObject = nullptr;
  // Every result had its declared kind.
  bool resultsMatched = true;
  // No global of that name exists.
  bool missingFunction = false;
};

namespace {

bool IsPushableArgument(int kind) {
  switch (kind) {
    case kArgBool:
    case kArgInt:
    case kArgFloat:
    case kArgPoint:
    case kArgRect:
    case kArgString:
    case kArgPath:
    case kArgLink: return true;
    default: return false;
  }
}

void PushArgument(lua_State* L, const TArgValue& argument) {
  switch (argument.GetKind()) {
    case kArgBool: lua_pushboolean(L, argument.GetBool()); break;
    case kArgInt: lua_pushinteger(L, argument.GetInt()); break;
    case kArgFloat: lua_pushnumber(L, argument.GetFloat()); break;
    case kArgPoint: LuaPushPoint(L, argument.GetPoint()); break;
    case kArgRect: LuaPushRect(L, argument.GetRect()); break;
    case kArgString: lua_pushlstring(L, argument.GetString().data(), argument.GetString().size()); break;
    case kArgPath: lua_pushlstring(L, argument.GetPath().data(), argument.GetPath().size()); break;
    case kArgLink: LuaPushObjectHandle(L, argument.GetLink().Get()); break;
    default: lua_pushnil(L); break;
  }
}

void ReportMismatch(const std::string& name, const char* expected, int position, int count) {
  if (count >= 2)
    KS_LOG_AS(LOG_ERROR, "LuaExecuteFunction", "Function '%s' must return %s as %d. return value", name.c_str(),
              expected, position);
  else
    KS_LOG_AS(LOG_ERROR, "LuaExecuteFunction", "Function '%s' must return %s", name.c_str(), expected);
}

// Takes the returned value at the position into the result when it has the
// result's declared kind; otherwise the result keeps its declared value.
bool TakeResult(lua_State* L, int index, TArgValue& result, const std::string& name, int position, int count) {
  const char* expected = nullptr;
  switch (result.GetKind()) {
    case kArgBool:
      if (lua_isboolean(L, index)) {
        result.SetBool(lua_toboolean(L, index) != 0);
        return true;
      }
      expected = "a boolean value";
      break;
    case kArgInt:
    case kArgFloat:
      if (lua_isnumber(L, index)) {
        double number = lua_tonumber(L, index);
        if (result.GetKind() == kArgInt)
          result.SetInt(ClampToInt(number));
        else
          result.SetFloat(number);
        return true;
      }
      expected = "a number value";
      break;
    case kArgPoint: {
      TPoint point;
      if (LuaReadPoint(L, index, point)) {
        result.SetPoint(point);
        return true;
      }
      expected = "a table (with x,y values)";
      break;
    }
    case kArgRect: {
      TRect rect;
      if (LuaReadRect(L, index, rect)) {
        result.SetRect(rect);
        return true;
      }
      expected = "a table (with x,y,width,height values)";
      break;
    }
    case kArgString:
    case kArgPath:
      if (lua_isstring(L, index)) {
        size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        if (result.GetKind() == kArgString)
          result.SetString(std::string(text, length));
        else
          result.SetPath(std::string(text, length));
        return true;
      }
      expected = "a string value";
      break;
    case kArgLink:
      if (const TObjectHandle* object = LuaTestObject(L, index)) {
        result.SetLink(*object);
        return true;
      }
      expected = "a kestrovane object";
      break;
    default:
      // No other kind can come back from a script.
      return false;
  }
  ReportMismatch(name, expected, position, count);
  return false;
}

}  // namespace

int TKesLua::CallFunction(lua_State* L) {
  auto* call = static_cast<TCall*>(lua_touserdata(L, 1));
  lua_getglobal(L, call->name.c_str());
  call->missingFunction = lua_isnil(L, -1);
  int argumentCount = 0;
  if (call->isEvent) {
    if (call->eventObject)
      LuaPushObjectHandle(L, call->eventObject->Get());
    else
      lua_pushnil(L);
    argumentCount = 1;
  } else {
    for (const TArgValue& argument : *call->arguments) PushArgument(L, argument);
    argumentCount = static_cast<int>(call->arguments->size());
  }
  int resultCount = call->results ? static_cast<int>(call->results->size()) : 0;
  lua_call(L, argumentCount, resultCount);
  int first = lua_gettop(L) - resultCount + 1;
  for (int i = 0; i < resultCount; ++i)
    if (!TakeResult(L, first + i, (*call->results)[static_cast<size_t>(i)], call->name, i + 1, resultCount))
      call->resultsMatched = false;
  return 0;
}

bool TKesLua::Call(TCall& call) {
  if (!L_) return false;
  int top = lua_gettop(L_);
  int status = lua_cpcall(L_, CallFunction, &call);
  const bool alreadyReported = call.missingFunction && !missingReported_.insert(call.name).second;
  if (status != 0) {
    const std::string error = FinishFailedRun(L_, status);
    if (!alreadyReported)
      KS_LOG_AS(LOG_ERROR, "LuaExecuteFunction", "Failed to execute hook function '%s': %s", call.name.c_str(),
                error.c_str());
  }
  lua_settop(L_, top);
  return status == 0 && call.resultsMatched;
}

bool TKesLua::ExecuteFunction(const std::string& name, const std::vector<TArgValue>& arguments,
                              std::vector<TArgValue>& results) {
  for (const TArgValue& argument : arguments)
    if (!IsPushableArgument(argument.GetKind())) return false;
  TCall call{name};
  call.arguments = &arguments;
  call.results = &results;
  return Call(call);
}

void TKesLua::CallEventHandler(const std::string& name, const TObjectHandle* object) {
  TCall call{name};
  call.isEvent = true;
  call.eventObject = object;
  Call(call);
}

namespace {

struct TGlobalObject {
  const std::string& name;
  const TObjectHandle& object;
};

}  // namespace

int TKesLua::StoreGlobal(lua_State* L) {
  auto* global = static_cast<TGlobalObject*>(lua_touserdata(L, 1));
  LuaPushObjectHandle(L, global->object.Get());
  lua_setglobal(L, global->name.c_str());
  return 0;
}

void TKesLua::SetGlobalObject(const std::string& name, const TObjectHandle& object) {
  if (!L_) return;
  int top = lua_gettop(L_);
  TGlobalObject global{name, object};
  // A script's metamethod of the globals may run and fail.
  if (const int status = lua_cpcall(L_, StoreGlobal, &global); status != 0)
    LOG_ERR("Failed to set the global '%s': %s", name.c_str(), FinishFailedRun(L_, status).c_str());
  lua_settop(L_, top);
}
