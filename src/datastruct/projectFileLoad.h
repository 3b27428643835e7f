// Loading a whole project from a file the way the player does: a game file
// (a container whose last entry is the project stream, read with the
// container's password) or an unpacked project file, XML or KBIN, with the
// pre-load followed by the full load.
#pragma once

#include <filesystem>
#include <string>

class TKestrovane;

// False (logged) when the file cannot be opened or read as a project.
bool LoadProjectFile(TKestrovane& project, const std::filesystem::path& file, const std::string& password);
