// Definition scripts and script objects.
#include "ksplayer/scriptingutils.h"

#include <string_view>

#include "datastruct/kestrovane.h"
#include "kscommon/scripting/scriptServices.h"
#include "kstables/gameXmlNames.h"

namespace {

// ScriptType of the scripts the game runs once at start.
constexpr int kDefinitionScript = 1;

}  // namespace

// Each five-character "<br/>" becomes one '\n', so the result is never longer than the stored
// text, which the reserve relies on. For example, "a<br/>b<br/>" becomes "a\nb\n"; whatever
// follows the last tag is appended after the loop.
std::string GetScriptSource(const TObjectHandle& script) {
  constexpr std::string_view kLineBreakTag = "<br/>";
  const std::string stored = script.GetString(xmlname::ScriptScript);
  std::string_view rest = stored;
  std::string text;
  text.reserve(stored.size());
  for (size_t at = rest.find(kLineBreakTag); at != std::string_view::npos; at = rest.find(kLineBreakTag)) {
    text.append(rest.substr(0, at));
    text += '\n';
    rest.remove_prefix(at + kLineBreakTag.size());
  }
  text.append(rest);
  return text;
}

bool RunScriptObject(const TObjectHandle& script) {
  return LuaDoString(GetScriptSource(script), script.GetName().ToWx());
}

// A script that fails does not stop the ones after it. Only successful runs are counted, and
// scripts of any ScriptType other than 1 are skipped without being counted.
int RunDefinitionScripts(const TKestrovane& project) {
  TObjectList scripts;
  project.GetGameObject().GetLinks(xmlname::GameScriptLinks, 0, scripts);
  int succeeded = 0;
  for (const TObjectHandle& script : scripts)
    if (script.GetInt(xmlname::ScriptType) == kDefinitionScript && RunScriptObject(script)) ++succeeded;
  return succeeded;
}
