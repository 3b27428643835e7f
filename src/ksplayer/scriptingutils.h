// The player's uses of the script state: running the game's definition
// scripts once the game is loaded, and the script objects that action parts
// run. Both go through the installed script host (scriptServices.h), so they
// do nothing while there is none.
#pragma once

#include <string>

class TKestrovane;
class TObjectHandle;

// The Lua text of a Scripts object: its ScriptScript with every "<br/>"
// (the editor's line break) turned into a line break.
std::string GetScriptSource(const TObjectHandle& script);
// Runs a Scripts object's text under the script's name, so its errors and
// tracebacks name it. False when it did not load or failed.
bool RunScriptObject(const TObjectHandle& script);
// Runs every definition script (ScriptType 1) of the game's GameScriptLinks,
// in link order; answers how many ran without an error.
int RunDefinitionScripts(const TKestrovane& project);
