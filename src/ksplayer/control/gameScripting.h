// The script state of the running game: opened for a project once its
// settings are read (before any script can run) and closed after the game
// control is gone and before the project is deleted, since closing collects
// every script value, and with it every object a script still held. A game
// replaced at run time gets a new state for its new project. The state
// carries the player's script commands (playercommands.h).
#pragma once

class TKestrovane;

void OpenScriptState(TKestrovane& project);
void CloseScriptState();
// True while a script function is running: its state must not be closed
// under it (a game replacement a script asks for waits for the next frame).
bool IsScriptRunning();
