// Scripts run by action parts: a Scripts object's text or the part's own
// string, with the running action's active copy as the script global
// "currentAction" while it runs. Script errors are the script engine's to
// report; the action goes on.
#include <string>

#include "ksplayer/actionCall.h"
#include "ksplayer/actionCommandTable.h"
#include "ksplayer/controlCommands.h"
#include "kscommon/scripting/scriptServices.h"
#include "kstables/gameXmlNames.h"

using namespace xmlname;

namespace {

// How many parent names the chunk name of a part's own script carries.
constexpr int kChunkNameLevels = 5;

std::string ReplaceLineBreakTags(std::string text) {
  static const std::string kTag = "<br/>";
  for (size_t at = text.find(kTag); at != std::string::npos; at = text.find(kTag, at + 1)) text.replace(at, kTag.size(), "\n");
  return text;
}

// An empty chunk name would make the script engine leave the text's results
// on its stack and keep its errors to itself; an unnamed script gets one.
std::string ChunkName(std::string name, const TObjectHandle& object) {
  if (!name.empty()) return name;
  return "Script (id: " + std::to_string(object.GetObjectId().GetObjectId()) + ")";
}

void RunScript(const TActionCall& call, const std::string& text, const std::string& chunkName) {
  LuaSetGlobalObject("currentAction", call.Active());
  LuaDoString(text, chunkName);
  LuaSetGlobalObject("currentAction", TObjectHandle());
}

void ExecuteScript(TActionCall& call) {
  const TObjectHandle script = call.Link();
  if (script.IsNull()) return;
  RunScript(call, ReplaceLineBreakTags(script.GetString(ScriptScript)), ChunkName(script.GetName().ToWx(), script));
}

void ExecuteLuaString(TActionCall& call) {
  RunScript(call, call.String(), ChunkName(call.Part().GetQualifiedName(kChunkNameLevels), call.Part()));
}

}  // namespace

void RegisterScriptCommands(TActionCommandGroupRegistrar& group) {
  group.Add(eCmdExecuteScript, &ExecuteScript);
  group.Add(eCmdExecuteLuaString, &ExecuteLuaString);
}
