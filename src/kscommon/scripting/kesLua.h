// The one Lua state of the run. InitLua creates it for a project and fills
// it with the standard libraries, the module loaders, the object and sprite
// classes, the common commands (getObject, getTime), the constants and the
// globals scripts see, and the hook that stops a script once the run is
// asked to end (luaStopHook.h); CloseLua closes it. The registry of command
// syntaxes (command.h) is emptied with each state, whose command globals it
// stands for.
// While it lives it is the installed script host (scriptServices.h): the
// runtime runs action scripts, calls handlers and hooks and sets
// "currentAction" through it.
//
// Every script error is caught: texts, files and functions run in protected
// mode, errors are logged, and the Lua stack is left as it was found.
//
// For the shell: InitLua(project, userDir) once the project exists (before
// any script runs), RunDefinitionScripts (ksplayer/scriptingutils.h)
// after the game is loaded, CloseLua at shutdown before the project is
// deleted (closing collects every object value, which releases its object).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "kscommon/scripting/scriptServices.h"

struct lua_State;
class TKestrovane;
class TStopAllocator;

class TKesLua : public TScriptServices {
 public:
  // Creates and fills the state; installs itself as the script host.
  // userDir: the per-user directory offered as localAppDir ("" for none).
  TKesLua(TKestrovane& project, const std::string& userDir);
  ~TKesLua() override;
  TKesLua(const TKesLua&) = delete;
  TKesLua& operator=(const TKesLua&) = delete;

  lua_State* State() const { return L_; }
  TKestrovane& Project() const { return project_; }

  // With a chunk name (and the player's run-time mode), the text runs as a
  // chunk of that name, an error it raises is logged with a traceback, and
  // runs that take more than 20 ms are reported; without one it runs
  // plainly. False when the text did not load or failed.
  bool DoString(const std::string& text, const std::string& chunkName) override;
  // The plain run, timed like a named one.
  bool DoStringTimed(const std::string& text);
  // A Lua file, read through the container manager (an entry or a file).
  bool DoFile(const std::filesystem::path& file);
  void SetGlobalObject(const std::string& name, const TObjectHandle& object) override;
  bool ExecuteFunction(const std::string& name, const std::vector<TArgValue>& arguments,
                       std::vector<TArgValue>& results) override;
  void CallEventHandler(const std::string& name, const TObjectHandle* object) override;
  // The debug console's EXEC: the text as one chunk, called in protected
  // mode; the error message goes back to the console instead of the log.
  bool RunConsoleChunk(const std::string& text, std::string& error) override;
  // The garbage collector's count of whole kilobytes, in bytes.
  int64_t GetMemoryInUse() override;

  // A handler or hook whose function does not exist is called every frame
  // or event: its failure is logged once per name, and again only after the
  // name was registered anew.
  void ResetMissingFunctionReport(const std::string& name) { missingReported_.erase(name); }

  // Adds the name of every current global to the built-in set, which
  // savegames leave out of the script variables.
  void RecordBuiltinGlobals();
  bool IsBuiltinGlobal(const std::string& name) const { return builtinGlobals_.count(name) != 0; }

 private:
  struct TCall;
  static int SetUp(lua_State* L);
  static int CallFunction(lua_State* L);
  static int StoreGlobal(lua_State* L);
  static int CollectGlobalNames(lua_State* L);
  bool RunNamed(const std::string& text, const std::string& chunkName);
  bool RunPlain(const std::string& text);
  bool Call(TCall& call);

  lua_State* L_ = nullptr;
  TKestrovane& project_;
  std::string userDir_;
  std::unordered_set<std::string> builtinGlobals_;
  // Names whose missing function was logged.
  std::unordered_set<std::string> missingReported_;
  TScriptServices* previousServices_ = nullptr;
  // The state's allocator; it outlives the state, which the destructor
  // closes before the members go.
  std::unique_ptr<TStopAllocator> stopAllocator_;
};

// The process-wide state. InitLua replaces a state that exists.
void InitLua(TKestrovane& project, const std::string& userDir);
void CloseLua();
// Null before InitLua and after CloseLua.
TKesLua* GetKesLua();
lua_State* GetLuaState();
// The project of the state; null without one.
TKestrovane* GetScriptProject();

// The state's operations by their usual names; each does nothing (false)
// without a state. The two-argument LuaDoString is in scriptServices.h.
bool LuaDoString(const std::string& text);
bool LuaDoFile(const std::filesystem::path& file);
void RecordBuiltinGlobals();
bool IsBuiltinGlobal(const std::string& name);

// The text of an error value on the stack, read without converting it (a
// conversion could fail outside a protected call).
std::string LuaErrorText(lua_State* L, int index);

// The text of the slow-script report: the first 120 characters, with each
// backslash-n pair (an escaped line break written in the text) as a blank.
std::string GetScriptExcerpt(const std::string& text);
