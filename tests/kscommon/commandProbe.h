// Test helper: a script command "probe" whose syntax the test declares and
// whose Do writes down what it was given ("int 2, string 'a', clear=bool
// true"), answers as told and hands back a result of the test's choosing.
// It counts its live objects, so a test sees that no call leaves one behind.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "kscommon/scripting/command.h"
#include "kscommon/scripting/kesLua.h"

struct TProbeState {
  TArgSyntax syntax;
  std::string seen;
  bool doAnswer = true;
  TArgValue result;
  // Lua text the probe's Redo runs as a command string (a nested call).
  std::string nested;
  int live = 0;
};

inline TProbeState& Probe() {
  static TProbeState state;
  return state;
}

inline std::string DescribeValue(const TArgValue& value) {
  const std::string kind = TArgSyntax::GetKindShortName(value.GetKind());
  char number[32];
  switch (value.GetKind()) {
    case kArgBool: return kind + (value.GetBool() ? " true" : " false");
    case kArgInt: return kind + " " + std::to_string(value.GetInt());
    case kArgFloat: std::snprintf(number, sizeof number, " %g", value.GetFloat()); return kind + number;
    case kArgString: return kind + " '" + value.GetString() + "'";
    case kArgPath: return kind + " '" + value.GetPath() + "'";
    case kArgPoint:
      return kind + " " + std::to_string(value.GetPoint().x) + "," + std::to_string(value.GetPoint().y);
    case kArgLink: {
      const TObjectHandle& object = value.GetLink();
      return kind + " " + (object.IsNull() ? std::string("empty") : object.GetName().CStr());
    }
    case kArgIntList: return kind + " #" + std::to_string(value.GetIntList().size());
    case kArgLinkList: return kind + " #" + std::to_string(value.GetLinkList().size());
    default: return kind;
  }
}

class CmdProbe : public TCommand {
 public:
  static constexpr const char* kName = "probe";
  static constexpr const char* kEntryName = "lua_CmdProbe";
  static void BuildSyntax(TArgSyntax& syntax) { syntax = Probe().syntax; }

  CmdProbe() { ++Probe().live; }
  ~CmdProbe() override { --Probe().live; }

  bool Do() override {
    std::string seen;
    const TArgValue* value = nullptr;
    for (size_t i = 0; GetParser().GetArgument(i, &value); ++i) seen += (seen.empty() ? "" : ", ") + DescribeValue(*value);
    std::string name;
    for (size_t i = 0; i < GetParser().GetFlagCount() && GetParser().GetFlagName(i, name); ++i)
      seen += (seen.empty() ? "" : ", ") + name + "=" + DescribeValue(*GetParser().FindFlagArgument(name));
    Probe().seen = seen;
    return Probe().doAnswer && Redo();
  }
  bool Redo() override {
    // Once: the nested call is a probe too.
    if (!Probe().nested.empty()) LuaDoString(std::exchange(Probe().nested, std::string()), "nested");
    result_ = Probe().result;
    return true;
  }
};

inline const TCommandDefinition kCmdProbe = DefineCommand<CmdProbe>();

// Declares the probe's syntax and registers it anew in the current state;
// commands of earlier calls still waiting in the collector are counted.
inline void DeclareProbe(const std::function<void(TArgSyntax&)>& declare) {
  const int live = Probe().live;
  Probe() = TProbeState();
  Probe().live = live;
  declare(Probe().syntax);
  UnregisterAllCommands();
  RegisterScriptCommand(GetLuaState(), kCmdProbe);
}
