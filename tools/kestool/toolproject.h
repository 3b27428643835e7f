// The project kestool loads files into: the game project, so that every
// table and field of a game is read, upgraded and written as the player
// has them.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

class TKestrovane;

// What the commands report when LoadToolProject answers null.
inline constexpr const char* kProjectLoadFailure =
    "cannot be loaded as a project (damaged, wrong password or unknown tables)";

// Reads a game file or project file the player's way (pre-load, full load)
// and finishes the load as the game project does; null when unreadable.
std::unique_ptr<TKestrovane> LoadToolProject(const std::filesystem::path& file, const std::string& password);
