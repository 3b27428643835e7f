// The script hook "getActionText": a game's script may supply the action
// text itself. The hook's function gets the mouse position in game
// coordinates and answers one string.
#pragma once

#include <string>

#include "baselib/geometry.h"

// True with the text when the function ran and answered a string.
bool CallActionTextHook(const std::string& function, const TPoint& mouse, std::string& text);
