// The project kestool loads files into: the game project, so that every
// table and field of a game is read, upgraded and written as the player
// has them.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

class TKestrovane;

std::unique_ptr<TKestrovane> CreateToolProject();
// Reads a game file or project file the player's way (pre-load, full load)
// and finishes the load as the game project does; false when unreadable.
bool LoadToolProject(TKestrovane& project, const std::filesystem::path& file, const std::string& password);
