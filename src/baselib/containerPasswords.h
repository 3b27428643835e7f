// The three container passwords: settings that must equal the values with
// which the data to be read was written. Callers take them from here and
// pass them on; they are never logged or shown.
#pragma once

#include <string>

namespace TContainerPasswords {

// Directories and scrambled entries of the game file and its side containers.
const std::string& GameData();
// Directories of savegame and bookmark containers.
const std::string& Savegame();
// Head scramble of movie files.
const std::string& Movie();

void SetGameData(std::string password);
void SetSavegame(std::string password);
void SetMovie(std::string password);
// Back to the built-in defaults (tests).
void ResetToDefaults();

}  // namespace TContainerPasswords
