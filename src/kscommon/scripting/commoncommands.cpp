// getObject and getTime.
#include "kscommon/scripting/commoncommands.h"

#include <memory>

#include "baselib/stopwatch.h"
#include "kscommon/scripting/objAccess.h"

namespace {

// Defines the two common commands, and each follows the same path: Do reads the parsed arguments
// or flags into members, then Redo does the work and stores the answer in result_. BuildSyntax
// gives the framework the arguments, flags, result and docs to check calls against.
// RegisterCommonCommands registers getObject and then getTime with the Lua state, and puts both in
// the same doc group.
class CmdGetObject : public TCommand {
 public:
  static constexpr const char* kName = "getObject";
  static constexpr const char* kEntryName = "lua_CmdGetObject";

  static void BuildSyntax(TArgSyntax& syntax) {
    syntax.AddArg(kArgString, true);
    syntax.AddArgDoc("path_or_tuple",
                     "An object path (Table[Name].Field[Name]...) or an id text \"(table,id)\" such as \"(0,3)\".");
    syntax.AddArg(kArgBool, false);
    syntax.AddArgDoc("logWarning", "true (the default): a missing object is reported in the log.");
    syntax.AddResult("kestrovaneObject", "The object, or an empty object if no object was found.");
  }

  bool Do() override {
    path_ = StringArgument(0);
    // The fallback of true means a call without the second argument still logs a missing object.
    logWarning_ = BoolArgument(1, true);
    return Redo();
  }

  bool Redo() override {
    TObjectHandle found;
    // Whatever handle found holds after the lookup becomes the call's linked result.
    FindObjectByPathOrId(path_, found, logWarning_);
    result_.SetLink(found);
    return true;
  }

 private:
  std::string path_;
  bool logWarning_ = true;
};

class CmdGetTime : public TCommand {
 public:
  static constexpr const char* kName = "getTime";
  static constexpr const char* kEntryName = "lua_CmdGetTime";

  static void BuildSyntax(TArgSyntax& syntax) {
    syntax.description =
        "Returns the milliseconds since the command was first called or the timer was reset; meant for relative "
        "time measurements.";
    syntax.AddFlag("r", "reset", kArgBool, false);
    syntax.AddFlagDoc("reset", "Restarts the timer after the time was taken.", "", "");
    syntax.AddResult("time", "Milliseconds.");
    syntax.AddExample("", "local start = getTime()\n-- ...\nprint(getTime() - start)");
  }

  bool Do() override {
    // reset_ becomes true only when the flag is given and its value is true.
    if (const TArgValue* reset = Flag("reset")) reset_ = reset->GetBool();
    return Redo();
  }

  bool Redo() override {
    // Made by the first call of the run; neither savegames nor a replaced
    // game touch it.
    static std::unique_ptr<TStopwatch> timer;
    // The first call in the run creates the timer, so that call answers about 0, and every later
    // getTime call shares the same timer.
    if (!timer) timer = std::make_unique<TStopwatch>();
    // Elapsed is read before Restart, so a resetting call answers the time up to now, and the next
    // call counts from this one.
    result_.SetInt(timer->Elapsed());
    if (reset_) timer->Restart();
    return true;
  }

 private:
  bool reset_ = false;
};

}  // namespace

const TCommandDefinition kCmdGetObject = DefineCommand<CmdGetObject>();
const TCommandDefinition kCmdGetTime = DefineCommand<CmdGetTime>();

void RegisterCommonCommands(lua_State* L) {
  for (const TCommandDefinition* command : {&kCmdGetObject, &kCmdGetTime}) {
    RegisterScriptCommand(L, *command);
    AddCommandToDocGroup(command->name, "KesObjectCmds");
  }
}
