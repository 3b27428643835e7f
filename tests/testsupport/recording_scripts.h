// Test helper: a script host in place of the Lua state. It records every
// event handler call ("animationStopped Door#3": the handler's name and the
// object's name and 24-bit id) and can run C++ in place of a named handler,
// so a test can make a handler hide, stop or start things the way a game's
// script would, and global functions that answer calls. Installed while it
// lives.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "datastruct/objecthandle.h"
#include "kscommon/scripting/scriptServices.h"

class TRecordingScripts : public TScriptServices {
 public:
  using THandler = std::function<void(const TObjectHandle& object)>;
  // A global function: fills the results it was given and answers whether
  // the call succeeded.
  using TFunction = std::function<bool(const std::vector<TArgValue>& arguments, std::vector<TArgValue>& results)>;

  TRecordingScripts() : previous_(SetScriptServices(this)) {}
  ~TRecordingScripts() override {
    if (GetScriptServices() == this) SetScriptServices(previous_);
  }

  std::vector<std::string> calls;
  // Runs in place of the handler of that name.
  std::map<std::string, THandler> handlers;
  // Runs in place of the global function of that name; an unknown one fails.
  std::map<std::string, TFunction> functions;

  bool DoString(const std::string& text, const std::string&) override {
    calls.push_back("run " + text);
    return false;
  }
  void SetGlobalObject(const std::string& name, const TObjectHandle& object) override {
    calls.push_back("global " + name + " " + Describe(object));
  }
  bool ExecuteFunction(const std::string& name, const std::vector<TArgValue>& arguments,
                       std::vector<TArgValue>& results) override {
    calls.push_back("call " + name);
    auto it = functions.find(name);
    return it != functions.end() && it->second(arguments, results);
  }
  void CallEventHandler(const std::string& name, const TObjectHandle* object) override {
    const TObjectHandle held = object ? *object : TObjectHandle();
    calls.push_back(name + " " + Describe(held));
    auto it = handlers.find(name);
    if (it != handlers.end()) it->second(held);
  }

  static std::string Describe(const TObjectHandle& object) {
    if (object.IsEmpty()) return "nil";
    return std::string(object.GetName().CStr()) + "#" + std::to_string(object.GetObjectId().GetObjectId());
  }

 private:
  TScriptServices* previous_;
};
