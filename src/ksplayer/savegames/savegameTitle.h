// The title of a savegame: the scene's name, the date and the time of the
// save ("Harbour 3.4.2021, 9:05h"), kept in GameSaveGameName and shown under
// the savegame's thumbnail in a menu.
#pragma once

#include <ctime>
#include <string>

#include "datastruct/objecthandle.h"

// The title for a save now, in local time, from the scene's name in the
// current language.
std::string MakeSavegameName(const TObjectHandle& scene);
// The title from its parts: day, month and hour without leading zeros, the
// minute with two digits.
std::string FormatSavegameTitle(const std::string& sceneName, const std::tm& time);
