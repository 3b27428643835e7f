// Where savegames and bookmarks lie and what is there: the per-user
// "Savegames" directory, the file name of a slot, the numbers of the menu
// savegames on disk and whether there is any. Menu savegames are
// "savegame" + slot + ".dat", bookmarks (saved by an explicit slot number)
// "bookmark" + slot + ".dat"; slots have at least two digits.
#pragma once

#include <filesystem>
#include <vector>

// Remembers the per-user savegame directory of the running game; called at
// start-up once the per-user directories are known. Tests give their own.
void InitSavegameDirectory();
void InitSavegameDirectory(const std::filesystem::path& directory);
// The remembered directory (the per-user one when none was remembered).
std::filesystem::path GetSavegameDirectory();

// The file of a slot: "<dir>/savegame05.dat", "<dir>/bookmark05.dat".
std::filesystem::path MakeSavegameFilePath(bool bookmark, int slot);

// The slot numbers of the menu savegames in the directory, ascending and
// each once; true when there is at least one. Only names "savegame" +
// decimal digits + "." + anything count: no sign, no space, nothing beyond
// the range of int.
bool ListSavegameNumbers(std::vector<int>& numbers);
// Whether the directory holds any entry named "savegame*.*" (bookmarks do
// not count).
bool HasAnySavegame();

// The slot number of a file name "savegame<digits>.<anything>"; -1 for any
// other name.
int ParseSavegameNumber(const std::string& fileName);
