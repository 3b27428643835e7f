// The scripting services the game runtime and the graphics call: run a text,
// call a global function with typed arguments and results, call an event
// handler with one object, and set a global to an object value. The one Lua
// state provides them once it exists; until then (and in tests that put a
// recording double in its place) the process-wide host is whatever was
// installed, and with none installed every call fails quietly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TArgValue;
class TObjectHandle;

class TScriptServices {
 public:
  virtual ~TScriptServices() = default;
  // Runs Lua text. With a chunk name, errors are logged with a traceback and
  // answered as false; the caller's stack is left as it was.
  virtual bool DoString(const std::string& text, const std::string& chunkName) = 0;
  // Sets the global of that name to the object's script value (the empty
  // object for an empty handle); the interpreter keeps "currentAction" so.
  virtual void SetGlobalObject(const std::string& name, const TObjectHandle& object) = 0;
  // Calls the global function of that name; true when it exists, ran without
  // error and answered results of the kinds declared in results (then filled).
  virtual bool ExecuteFunction(const std::string& name, const std::vector<TArgValue>& arguments,
                               std::vector<TArgValue>& results) = 0;
  // Calls the global function of that name with one object (nil for null) and
  // no results; a failure has no effect on the caller.
  virtual void CallEventHandler(const std::string& name, const TObjectHandle* object) = 0;

  // The debug console's EXEC: runs the text as one chunk with no arguments
  // in protected mode; on failure answers false with the error message.
  // A host that cannot give the message runs the text plainly.
  virtual bool RunConsoleChunk(const std::string& text, std::string& error) {
    error.clear();
    return DoString(text, std::string());
  }
  // Bytes the script state holds, as its garbage collector counts them (the
  // memory chart); 0 when the host does not know.
  virtual int64_t GetMemoryInUse() { return 0; }
};

// The installed host; null when there is no script state.
TScriptServices* GetScriptServices();
// Installs a host that outlives its use (null removes it); answers the previous one.
TScriptServices* SetScriptServices(TScriptServices* services);

// The calls by their usual names; each fails (false, nothing done) without a host.
bool LuaDoString(const std::string& text, const std::string& chunkName);
bool LuaExecuteFunction(const std::string& name, const std::vector<TArgValue>& arguments,
                        std::vector<TArgValue>& results);
void LuaCallEventHandler(const std::string& name, const TObjectHandle* object);
void LuaSetGlobalObject(const std::string& name, const TObjectHandle& object);
bool LuaRunConsoleChunk(const std::string& text, std::string& error);
int64_t LuaMemoryInUse();
