// Scripts run by action parts: a Scripts object's text or the part's own
// string, with the running action's active copy as the script global
// "currentAction" while it runs. Script errors are the script engine's to
// report; the action goes on.
#include <string>

#include "kscommon/scripting/scriptServices.h"
#include "ksplayer/actions/actionCall.h"
#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/actions/parts/controlCommands.h"
#include "ksplayer/scriptingutils.h"

namespace {

// How many parent names the chunk name of a part's own script carries.
constexpr int kChunkNameLevels = 5;

// The script runs with the action as "currentAction", which is empty again
// afterwards.
class TCurrentAction {
 public:
  explicit TCurrentAction(const TActionCall& call) { LuaSetGlobalObject("currentAction", call.Active()); }
  ~TCurrentAction() { LuaSetGlobalObject("currentAction", TObjectHandle()); }
  TCurrentAction(const TCurrentAction&) = delete;
  TCurrentAction& operator=(const TCurrentAction&) = delete;
};

void ExecuteScript(TActionCall& call) {
  const TObjectHandle script = call.Link();
  if (script.IsNull()) return;
  TCurrentAction current(call);
  RunScriptObject(script);
}

void ExecuteLuaString(TActionCall& call) {
  TCurrentAction current(call);
  LuaDoString(call.String(), call.Part().GetQualifiedName(kChunkNameLevels));
}

}  // namespace

void RegisterScriptCommands(TActionCommandGroupRegistrar& group) {
  group.Add(eCmdExecuteScript, &ExecuteScript);
  group.Add(eCmdExecuteLuaString, &ExecuteLuaString);
}
