// The game state inside a savegame: written from the project's savegame
// fields as a KBIN stream into memory and stored as the container's first
// entry, and read back from that entry into the running project (which
// takes only savegame fields from it). The game control prepares the
// run-time objects before the write and rebuilds them after the read.
#pragma once

#include <filesystem>
#include <string>

class TKestrovane;
class TKestrovaneGame;
class TMSavegame;

// "kst_savedata05.xml" (the entry's name) and the name by which the state is
// read from the open savegame container, whatever its number.
std::string MakeSavegameStateName(int slot);
extern const char* const kSavegameStateEntry;
// "kst_savepic05.webp" and its entry name in the open savegame container.
std::string MakeSavegameThumbnailName(int slot);
std::string MakeSavegameThumbnailEntry(int slot);

// Writes the project's savegame state into the savegame's file. False when
// the state cannot be built or the file cannot be written (logged).
bool WriteSavegame(TKestrovane& project, TMSavegame& savegame);
// Opens the file as the savegame container and loads its state into the
// project, upgrading an older state; false (logged) when the file does not
// open or the state does not load.
bool ReadSavegameState(TKestrovaneGame& project, const std::filesystem::path& file);
// Whether the state of the open savegame container (the file's) loads: it is
// read into a project of its own, so a damaged state is found before the
// running game changes. False is logged. When it loads, gameFile (if given)
// takes the bare name of the game file the state names.
bool IsSavegameStateLoadable(const std::filesystem::path& file, std::string* gameFile = nullptr);
