// The game state inside a savegame: written from the project's savegame
// fields as a KBIN stream into memory and stored as the container's first
// entry, and read back from that entry into the running project (which
// takes only savegame fields from it). The game control prepares the
// run-time objects before the write and rebuilds them after the read.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

class TCheckedSavegameState;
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
// Loads the savegame file's state into the project, upgrading an older
// state: TSavegameStateRead's read and load in one. False (logged) when the
// file does not open or the state does not load.
bool ReadSavegameState(TKestrovaneGame& project, const std::filesystem::path& file);

// The state of a savegame read once before it is loaded, so a damaged one
// is found, and said once, before the running game changes, and the game
// file it names is known first. The state is read from the file once and
// its form checked (TCheckedSavegameState); its links are judged against
// the project it is to load into, which the game file it names decides,
// and judged again by the load. A damaged state logs one error, which
// names the file and the reason.
class TSavegameStateRead {
 public:
  TSavegameStateRead();
  ~TSavegameStateRead();

  // Opens the file as the savegame container and reads its state, its form
  // checked against the schemas of the project's kind. False (logged,
  // naming the file) when it cannot be opened or read or is damaged.
  bool Read(TKestrovaneGame& project, const std::filesystem::path& file);
  // The bare name of the game file the state names (savegameGameFile.h).
  const std::string& GetGameFile() const { return gameFile_; }
  // The state's savegame title (GameSaveGameName).
  const std::string& GetTitle() const { return title_; }
  // Whether the state may load into the project: its links are judged
  // (its objects stay as they are), and the memory its objects take is
  // free now. False (logged, naming the file) otherwise. Every refusal the
  // load can foresee is said here, before the running game changes.
  bool Judge(TKestrovaneGame& project) const;
  // Judges the state read against the project, loads it and upgrades it;
  // false (logged).
  bool LoadInto(TKestrovaneGame& project) const;

 private:
  bool ReadState(TKestrovaneGame& project);
  void SayRefused(const std::string& reason) const;

  std::filesystem::path file_;
  std::unique_ptr<TCheckedSavegameState> state_;
  std::string gameFile_;
  std::string title_;
};
