// The player's script commands: window, cursor and screenshot, sound and
// volume, actions and animations, properties, game replacement and the
// browser, events and hooks, and Steam statistics and achievements, each a
// global Lua function of the command's name (command.h).
//
// The shell calls RegisterPlayerCommands once at start-up, after the
// renderer and the sound engine exist and before the window opens and the
// game is loaded: it makes the Lua state for the project (with the common
// commands) and adds the 29 player commands. ShutdownPlayerCommands closes
// it all after the game control is deleted and before the project is.
#pragma once

#include <string>

class TKestrovane;

void RegisterPlayerCommands(TKestrovane& project, const std::string& userDir);
void ShutdownPlayerCommands();
