// Scripted input for tests and tools: with KSPLAYER_INPUT set, the player
// puts those keys and texts into the window system's event queue before
// its first main-loop pass, so they reach the game the way a user's typing
// does. One item per line: a key name as SDL names keys ("Tab", "Return",
// "Home") or "keycode:" and the key's code as the window system reports it
// ("keycode:0" for a key it has no code for), pressed and released; or
// "text:" followed by typed text.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

// The events of a script, in order; unknown key names and bad key codes
// are logged and left out.
std::vector<SDL_Event> ParseScriptedInput(const std::string& script);
// Queues the events of KSPLAYER_INPUT; nothing when it is unset.
void QueueScriptedInput();
