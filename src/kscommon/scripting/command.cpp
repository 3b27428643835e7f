// The command framework: the script entry every command call goes through,
// the registry of syntaxes, the scripting side's start-up and shutdown and
// the running of command texts.
//
// Lua 5.1 is built as C, so a Lua error unwinds with longjmp past C++
// frames. The command of a call therefore lives in a box that Lua owns
// (luaBox.h) from its creation: an error raised while its arguments are
// read, or the entry's own "Invalid syntax" and "Failed to execute" errors,
// leave nothing behind. The entry raises its errors only after it has
// deleted the command and holds nothing else.
#include "kscommon/scripting/command.h"

#include <lua.hpp>

#include "baselib/log.h"
#include "kscommon/scripting/commandQueue.h"
#include "kscommon/scripting/kesLua.h"
#include "kscommon/scripting/luaBox.h"

namespace {

std::map<std::string, std::unique_ptr<TArgSyntax>, std::less<>>& Registry() {
  static std::map<std::string, std::unique_ptr<TArgSyntax>, std::less<>> registry;
  return registry;
}

std::unique_ptr<TCommandQueue>& QueueSlot() {
  static std::unique_ptr<TCommandQueue> queue;
  return queue;
}

struct TGlobalFunction {
  const char* name;
  TLuaEntry entry;
};

int SetGlobalFunction(lua_State* L) {
  auto* global = static_cast<TGlobalFunction*>(lua_touserdata(L, 1));
  lua_pushcfunction(L, global->entry);
  lua_setglobal(L, global->name);
  return 0;
}

}  // namespace

const TArgValue* TCommand::Argument(size_t index) const {
  const TArgValue* value = nullptr;
  return parser_.GetArgument(index, &value) ? value : nullptr;
}

const TArgValue* TCommand::Flag(const std::string& name) const { return parser_.FindFlagArgument(name); }

std::string TCommand::StringArgument(size_t index) const {
  const TArgValue* value = Argument(index);
  return value ? value->GetString() : std::string();
}

int TCommand::IntArgument(size_t index, int fallback) const {
  const TArgValue* value = Argument(index);
  return value ? value->GetInt() : fallback;
}

bool TCommand::BoolArgument(size_t index, bool fallback) const {
  const TArgValue* value = Argument(index);
  return value ? value->GetBool() : fallback;
}

int RunCommandEntry(lua_State* L, const char* name, const char* entryName, TCommandFactory make) {
  const int argumentCount = lua_gettop(L);
  auto* command = LuaNewBox<std::unique_ptr<TCommand>>(L);
  *command = make();
  const TArgSyntax* syntax = FindCommandSyntax(name);
  if (!syntax) {
    KS_LOG_AS(LOG_ERROR, entryName, "No syntax defined for command %s", name);
    command->reset();
    return 0;
  }
  LastCommandResult().Clear();
  if (!(*command)->ParseArguments(L, *syntax, argumentCount)) {
    command->reset();
    return luaL_error(L, "Invalid syntax for command %s", name);
  }
  if (!(*command)->Do()) {
    command->reset();
    return luaL_error(L, "Failed to execute command %s", name);
  }
  // Commands run inside this one (a replaced game's scripts) left their
  // results there; the call answers its own.
  const TArgValue& result = (*command)->GetResult();
  LastCommandResult() = result;
  const int before = lua_gettop(L);
  result.PushToLua(L);
  const int pushed = lua_gettop(L) - before;
  TCommandQueue* queue = GetCommandQueue();
  if (queue && (*command)->CanUndo())
    queue->Add(std::move(*command));
  else
    command->reset();
  return pushed;
}

bool RegisterScriptCommand(lua_State* L, const TCommandDefinition& command) {
  if (!L) return false;
  TGlobalFunction global{command.name, command.entry};
  if (lua_cpcall(L, SetGlobalFunction, &global) != 0) {
    LOG_ERR("The command %s could not be set: %s", command.name, LuaErrorText(L, -1).c_str());
    lua_pop(L, 1);
    return false;
  }
  auto syntax = std::make_unique<TArgSyntax>();
  command.buildSyntax(*syntax);
  return RegisterCommand(command.name, std::move(syntax));
}

bool RegisterCommand(const std::string& name, std::unique_ptr<TArgSyntax> syntax) {
  if (!syntax) return false;
  auto [it, added] = Registry().try_emplace(name, std::move(syntax));
  if (!added) KS_LOG_AS(LOG_ERROR, "RegisterCommand", "Command \"%s\" already defined.", name.c_str());
  return added;
}

void UnregisterAllCommands() { Registry().clear(); }

const TArgSyntax* FindCommandSyntax(std::string_view name) {
  auto it = Registry().find(name);
  return it == Registry().end() ? nullptr : it->second.get();
}

const std::map<std::string, std::unique_ptr<TArgSyntax>, std::less<>>& CommandSyntaxMap() { return Registry(); }

void InitScripting(TKestrovane& project, const std::string& userDir) {
  InitLua(project, userDir);
  QueueSlot() = std::make_unique<TCommandQueue>();
}

void ShutdownCommandFramework() {
  LastCommandResult().Clear();
  QueueSlot().reset();
  UnregisterAllCommands();
  CloseLua();
}

TCommandQueue* GetCommandQueue() { return QueueSlot().get(); }

bool ExecuteCommand(const std::string& text, TArgValue* result, int marker, const std::string& note) {
  lua_State* L = GetLuaState();
  if (!L) return false;
  TCommandQueue* queue = GetCommandQueue();
  const int indexBefore = queue ? queue->GetCurrentIndex() : -1;
  const int top = lua_gettop(L);
  int status = luaL_loadbuffer(L, text.data(), text.size(), text.c_str());
  if (status == 0) status = lua_pcall(L, 0, LUA_MULTRET, 0);
  if (status != 0) {
    KS_LOG_AS(LOG_ERROR, "ExecuteCommand", "%s", LuaErrorText(L, -1).c_str());
    KS_LOG_AS(LOG_ERROR, "ExecuteCommand", "Command string: %s", text.c_str());
    lua_settop(L, top);
    return false;
  }
  lua_settop(L, top);
  if (result) *result = LastCommandResult();
  if (queue && queue->GetCurrentIndex() > indexBefore) {
    TCommand* last = queue->GetCommand(static_cast<size_t>(queue->GetCurrentIndex()));
    last->compoundMarker = marker;
    last->commandText = text;
    last->noteText = note;
  }
  return true;
}
