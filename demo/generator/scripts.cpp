// The demo's script: looking out of the study's window runs a Lua script
// that softens the music, finds the hero's daydream action by its object
// path and starts it. The script is kept as the editor keeps scripts, its
// lines joined by "<br/>".
#include "demoGame.h"
#include "demoProject.h"
#include "kstables/gameXmlNames.h"
#include "kstables/tableIds.h"

using namespace xmlname;

namespace {

constexpr int kExecutionScript = 0;

constexpr const char* kLookOutOfTheWindow =
    "-- The garden is so near: the music softens and Robin daydreams.<br/>"
    "setVolume(eMusicVolume, 60)<br/>"
    "local daydream = getObject(\"Scenes[Study].SceneObjects[Window].ObjectActions[Daydream]\")<br/>"
    "if not daydream:isEmpty() then<br/>"
    "  startAction(daydream)<br/>"
    "end";

}  // namespace

void BuildScripts(TDemoProject& demo, TDemoContext& context) {
  TObjectHandle script = demo.Create(eScripts, demo.Game(), GameScriptLinks, "Look out of the window");
  script.SetInt(ScriptType, kExecutionScript, kWriteOnChange);
  script.SetString(ScriptScript, kLookOutOfTheWindow, kWriteOnChange);

  TObjectHandle daydream = demo.Action(context.studyWindow, ObjectActions, kOnOtherAction, {}, {}, "Daydream");
  demo.Say(daydream, "The garden is just behind the house. The door is the only way out.");

  TObjectHandle look = demo.Action(context.studyWindow, ObjectActions, kOnCommand, context.lookCommand);
  demo.Part(look, kPartExecuteScript, script);
}
