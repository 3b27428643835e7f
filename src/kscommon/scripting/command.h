// The script-command framework. A script command is a global Lua function;
// each call makes one TCommand, parses the call's arguments against the
// command's registered syntax (Do takes them into members and checks them),
// runs it (Redo does the work and sets the result) and answers the result.
// The framework keeps the registry of syntaxes, the start-up and shutdown of
// the scripting side and the history of commands that can be undone.
//
// A command is defined by a class and its syntax builder:
//
//   class CmdGetTime : public TCommand {
//    public:
//     static constexpr const char* kName = "getTime";
//     static constexpr const char* kEntryName = "lua_CmdGetTime";
//     static void BuildSyntax(TArgSyntax& syntax);
//     bool Do() override;   // arguments into members, checks, then Redo()
//     bool Redo() override; // the work; result_ holds what the call answers
//   };
//   extern const TCommandDefinition kCmdGetTime = DefineCommand<CmdGetTime>();
//   ... RegisterScriptCommand(L, kCmdGetTime);
//
// What scripts see of a call: arguments that do not fit the syntax raise the
// Lua error "Invalid syntax for command <name>", a Do that refuses raises
// "Failed to execute command <name>", and otherwise the call answers the
// command's result, or nothing when it has none.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "kscommon/scripting/argValue.h"
#include "kscommon/scripting/argumentParser.h"
#include "kscommon/scripting/argumentSyntax.h"

struct lua_State;
class TKestrovane;
class TCommandQueue;

class TCommand {
 public:
  TCommand() = default;
  virtual ~TCommand() = default;
  TCommand(const TCommand&) = delete;
  TCommand& operator=(const TCommand&) = delete;

  // Whether the command stays in the history after it ran.
  virtual bool CanUndo() { return false; }
  // Takes the parsed arguments and flags, checks them and answers Redo();
  // false: the command failed.
  virtual bool Do() = 0;
  // Does the work; a command with a result sets result_.
  virtual bool Redo() = 0;
  virtual bool Undo() { return false; }
  // Right before the history drops the command.
  virtual void Discard() {}

  bool ParseArguments(lua_State* L, const TArgSyntax& syntax, int argumentCount) {
    return parser_.ParseArguments(L, syntax, argumentCount);
  }
  TArgParser& GetParser() { return parser_; }
  // What this call answers; kind none for no result. Held apart from the
  // results of commands run inside this one.
  const TArgValue& GetResult() const { return result_; }

  // The script text that made the command and a note given with it.
  std::string commandText;
  std::string noteText;
  std::string extraText;
  int compoundMarker = 0;

 protected:
  // The argument at the index (from 0); null when not given.
  const TArgValue* Argument(size_t index) const;
  // The flag by long or short name; null when not given.
  const TArgValue* Flag(const std::string& name) const;
  // The argument's value by kind; the fallback when it was not given.
  std::string StringArgument(size_t index) const;
  int IntArgument(size_t index, int fallback) const;
  bool BoolArgument(size_t index, bool fallback) const;

  TArgParser parser_;
  TArgValue result_;
};

using TLuaEntry = int (*)(lua_State*);
using TSyntaxBuilder = void (*)(TArgSyntax&);
using TCommandFactory = std::unique_ptr<TCommand> (*)();

// What registering a command needs: the Lua name, the script entry and the
// syntax builder.
struct TCommandDefinition {
  const char* name;
  TLuaEntry entry;
  TSyntaxBuilder buildSyntax;
};

// One call of a command from a script, with L holding the call's
// arguments: makes the command, parses, runs, answers the number of results
// (0 or 1) or raises the command's Lua error. entryName names the entry in
// the log.
int RunCommandEntry(lua_State* L, const char* name, const char* entryName, TCommandFactory make);

template <class TCmd>
int CommandEntry(lua_State* L) {
  return RunCommandEntry(L, TCmd::kName, TCmd::kEntryName, [] { return std::unique_ptr<TCommand>(new TCmd); });
}

template <class TCmd>
constexpr TCommandDefinition DefineCommand() {
  return {TCmd::kName, &CommandEntry<TCmd>, &TCmd::BuildSyntax};
}

// Sets the Lua global of the command's name to its entry, builds its syntax
// and registers it. False when the global cannot be set or the name is taken.
bool RegisterScriptCommand(lua_State* L, const TCommandDefinition& command);

// The registry. A name already registered is refused (logged) and the
// offered syntax dropped.
bool RegisterCommand(const std::string& name, std::unique_ptr<TArgSyntax> syntax);
void UnregisterAllCommands();
// Null for a name not registered.
const TArgSyntax* FindCommandSyntax(std::string_view name);
const std::map<std::string, std::unique_ptr<TArgSyntax>, std::less<>>& CommandSyntaxMap();

// Start-up: the Lua state for the project (which registers the common
// commands) and the history. Shutdown: the result, the history, the
// registry and the Lua state, in that order.
void InitScripting(TKestrovane& project, const std::string& userDir);
void ShutdownCommandFramework();
// Null before InitScripting and after the shutdown.
TCommandQueue* GetCommandQueue();

// Runs a command text (one or more command calls). The result of the last
// command goes to result when given; a command that the history kept gets
// the marker, the text and the note. False, logged, when the text fails.
bool ExecuteCommand(const std::string& text, TArgValue* result, int marker, const std::string& note);
