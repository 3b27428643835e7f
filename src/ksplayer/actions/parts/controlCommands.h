// The files of the control commands, each registering its own commands into
// the group: RegisterControlCommands (controlCommands.cpp) calls them all.
#pragma once

class TActionCommandGroupRegistrar;

// ELSE, END_IF and the if-tests (ifCommands.cpp).
void RegisterIfCommands(TActionCommandGroupRegistrar& group);
// Values and conditions (valueCommands.cpp).
void RegisterValueCommands(TActionCommandGroupRegistrar& group);
// Jumps, pauses, stopping the action, starting and stopping others, quitting
// (flowCommands.cpp).
void RegisterFlowCommands(TActionCommandGroupRegistrar& group);
// Scripts and cut-scenes (scriptCommands.cpp, cutsceneCommand.cpp).
void RegisterScriptCommands(TActionCommandGroupRegistrar& group);
void RegisterCutsceneCommand(TActionCommandGroupRegistrar& group);
