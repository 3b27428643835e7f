// The game state inside a savegame: written from the project's savegame
// fields as a KBIN stream into memory and stored as the container's first
// entry, and read back from that entry into the running project (which
// takes only savegame fields from it). The game control prepares the
// run-time objects before the write and rebuilds them after the read.
#pragma once

#include <filesystem>
#include <string>

#include "datastruct/kbinSavegame.h"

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

// The state of a savegame read once before it is loaded, so a damaged one
// is found, and said once, before the running game changes, and the game
// file it names is known first. A KBIN state is inflated, parsed and
// checked whole here and loaded from what was read. An XML state (older
// savegames) has no checking walk: it is read into a project of its own,
// and again by the load.
class TSavegameStateRead {
 public:
  // Reads the state of the open savegame container (the file's), checked
  // against the project's schemas. False (logged, naming the file) when it
  // cannot be read or is damaged.
  bool Read(TKestrovaneGame& project, const std::filesystem::path& file);
  // The bare name of the game file the state names (savegameGameFile.h).
  const std::string& GetGameFile() const { return gameFile_; }
  // Loads the state read into the project and upgrades it; false (logged).
  bool LoadInto(TKestrovaneGame& project) const;

 private:
  std::filesystem::path file_;
  bool binary_ = false;
  kbin::TCheckedSavegame state_;
  std::string gameFile_;
};
