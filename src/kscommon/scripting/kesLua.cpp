// The script state: creation and set-up, the process-wide instance, the
// built-in globals and the free calls by their usual names. Running texts
// and files is in kesLuaRun.cpp, calling functions in kesLuaCall.cpp.
#include "kscommon/scripting/kesLua.h"

#include <lua.hpp>

#include <cstdio>

#include "baselib/log.h"
#include "datastruct/kestrovane.h"
#include "kscommon/scripting/command.h"
#include "kscommon/scripting/commoncommands.h"
#include "kscommon/scripting/luaConstants.h"
#include "kscommon/scripting/luaConversion.h"
#include "kscommon/scripting/luaFailedRun.h"
#include "kscommon/scripting/luaPackages.h"
#include "kscommon/scripting/luaPrint.h"
#include "kscommon/scripting/luaStopHook.h"
#include "kscommon/scripting/objAccess.h"
#include "kscommon/scripting/objectClass.h"
#include "kscommon/scripting/spriteClass.h"

namespace {

std::unique_ptr<TKesLua> theState;

// Separates the strips or outlines of a point list in the renderer's
// line-strip and polygon drawing.
constexpr TPoint kDividingPoint{-10000, -10000};

}  // namespace

TKesLua::TKesLua(TKestrovane& project, const std::string& userDir)
    : project_(project), userDir_(userDir), stopAllocator_(std::make_unique<TStopAllocator>()) {
  L_ = luaL_newstate();
  if (!L_) {
    LOG_ERR("The Lua state could not be created");
    return;
  }
  // The whole set-up runs protected: an error in it ends up here, not in
  // Lua's panic function.
  if (lua_cpcall(L_, SetUp, this) != 0) {
    LOG_ERR("Failed to set up Lua: %s", LuaErrorText(L_, -1).c_str());
    lua_settop(L_, 0);
  }
  previousServices_ = SetScriptServices(this);
}

TKesLua::~TKesLua() {
  if (GetScriptServices() == this) SetScriptServices(previousServices_);
  if (!L_) return;
  // A signal during the close must not reach a thread that is being freed.
  RemoveStopHook(L_);
  // Collects every value, which releases the objects they hold.
  lua_close(L_);
}

int TKesLua::SetUp(lua_State* L) {
  auto* self = static_cast<TKesLua*>(lua_touserdata(L, 1));
  InstallStopHook(L, *self->stopAllocator_);
  luaL_openlibs(L);
  RegisterStopAwareCoroutines(L);
  RegisterPrint(L);
  KeepErrorHandler(L);
  RegisterPackageLoaders(L);
  RegisterObjectClass(L);
  RegisterSpriteClass(L);
  RegisterCommonCommands(L);
  DefineFieldConstants(L);
  DefineTableConstants(L, self->project_);
  DefineEnumConstants(L);

  // Raw pointers: the project keeps both objects, and a handle would be a
  // C++ object alive across the pushes below.
  TKestrovaneObject* empty = self->project_.GetEmptyObject().Get();
  TKestrovaneObject* game = self->project_.GetGameObject().Get();
  LuaPushObjectHandle(L, empty);
  lua_setglobal(L, "emptyObject");
  LuaPushObjectHandle(L, game);
  lua_setglobal(L, "game");
  LuaPushPoint(L, kDividingPoint);
  lua_setglobal(L, "DIVIDING_POINT");
  if (!self->userDir_.empty()) {
    lua_pushlstring(L, self->userDir_.data(), self->userDir_.size());
    lua_setglobal(L, "localAppDir");
  }
  CollectGlobalNames(L);
  return 0;
}

int TKesLua::CollectGlobalNames(lua_State* L) {
  auto* self = static_cast<TKesLua*>(lua_touserdata(L, 1));
  lua_pushnil(L);
  while (lua_next(L, LUA_GLOBALSINDEX) != 0) {
    // A copy of the key: converting a number key in place would confuse lua_next.
    lua_pushvalue(L, -2);
    size_t length = 0;
    const char* name = lua_isstring(L, -1) ? lua_tolstring(L, -1, &length) : nullptr;
    if (name) self->builtinGlobals_.emplace(name, length);
    lua_pop(L, 2);
  }
  return 0;
}

void TKesLua::RecordBuiltinGlobals() {
  if (!L_) return;
  int top = lua_gettop(L_);
  if (lua_cpcall(L_, CollectGlobalNames, this) != 0) LOG_ERR("Failed to record the global names");
  lua_settop(L_, top);
}

void InitLua(TKestrovane& project, const std::string& userDir) {
  // The old state goes first: its values release their objects and it
  // uninstalls itself before the new one installs. The registered command
  // syntaxes go with it: they stand for the old state's command globals.
  theState.reset();
  UnregisterAllCommands();
  SetObjectPathProject(&project);
  theState = std::make_unique<TKesLua>(project, userDir);
}

void CloseLua() {
  theState.reset();
  UnregisterAllCommands();
  SetObjectPathProject(nullptr);
}

TKesLua* GetKesLua() { return theState.get(); }
lua_State* GetLuaState() { return theState ? theState->State() : nullptr; }
TKestrovane* GetScriptProject() { return theState ? &theState->Project() : nullptr; }

std::string LuaErrorText(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TSTRING: {
      size_t length = 0;
      const char* text = lua_tolstring(L, index, &length);
      return std::string(text, length);
    }
    case LUA_TNUMBER: {
      char number[32];
      std::snprintf(number, sizeof number, LUA_NUMBER_FMT, lua_tonumber(L, index));
      return number;
    }
    default: return std::string("(error object is a ") + luaL_typename(L, index) + " value)";
  }
}

bool LuaDoString(const std::string& text) { return theState && theState->DoStringTimed(text); }
bool LuaDoFile(const std::filesystem::path& file) { return theState && theState->DoFile(file); }
void RecordBuiltinGlobals() {
  if (theState) theState->RecordBuiltinGlobals();
}
bool IsBuiltinGlobal(const std::string& name) { return theState && theState->IsBuiltinGlobal(name); }
