// The process-wide scripting host and the free calls that reach it.
#include "kscommon/scripting/scriptServices.h"

namespace {
// A plain pointer that is never deleted here; whoever installs a host keeps it alive and removes
// it before it ends.
TScriptServices* installedServices = nullptr;
}

TScriptServices* GetScriptServices() { return installedServices; }

// Swaps in the new host and hands back the old one, so a caller can install a double and later
// restore the previous host.
TScriptServices* SetScriptServices(TScriptServices* services) {
  TScriptServices* previous = installedServices;
  installedServices = services;
  return previous;
}

bool LuaDoString(const std::string& text, const std::string& chunkName) {
  return installedServices && installedServices->DoString(text, chunkName);
}

bool LuaExecuteFunction(const std::string& name, const std::vector<TArgValue>& arguments,
                        std::vector<TArgValue>& results) {
  return installedServices && installedServices->ExecuteFunction(name, arguments, results);
}

// An empty name skips the call even with a host installed.
void LuaCallEventHandler(const std::string& name, const TObjectHandle* object) {
  if (installedServices && !name.empty()) installedServices->CallEventHandler(name, object);
}

void LuaSetGlobalObject(const std::string& name, const TObjectHandle& object) {
  if (installedServices) installedServices->SetGlobalObject(name, object);
}

bool LuaRunConsoleChunk(const std::string& text, std::string& error) {
  // Cleared before the host check, so a failure without a host leaves an empty message rather than
  // a stale one.
  error.clear();
  return installedServices && installedServices->RunConsoleChunk(text, error);
}

// 0 both without a host and when the host does not count.
int64_t LuaMemoryInUse() { return installedServices ? installedServices->GetMemoryInUse() : 0; }
