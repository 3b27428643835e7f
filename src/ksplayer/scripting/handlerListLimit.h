// How many handlers one list of script event handlers ("mainLoop",
// "mouseEvent") holds at most. Registration refuses a name past it, and a
// savegame that lists more distinct names is not restored, so every list a
// save writes comes back and no savegame can make each frame call more.
// Games register a few handlers; the bound keeps a frame's calls and the
// log of names no function answers within reach.
#pragma once

#include <cstddef>

inline constexpr size_t kHandlerListLimit = 1000;
