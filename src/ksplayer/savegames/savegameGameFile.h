// Which game file a savegame belongs to, and what loading it may do about
// it. A savegame stores the path of the game file that wrote it; a game made
// of several game files switches to the one a savegame names. Since the path
// comes from a file the user may have been handed, only its bare file name
// counts, and it is looked up in the program directory alone: a savegame
// cannot make the player open a file anywhere else. A name of a missing file
// or of a file that is no game file refuses the load.
#pragma once

#include <filesystem>
#include <string>

// What follows the last "/" or "\" of a stored path; empty when that is
// empty, "." or "..".
std::string BareGameFileName(const std::string& storedPath);

enum class TSavegameGame {
  eRunningGame,  // the state belongs to the running game (or names none)
  eOtherGame,    // another game file beside the running one or in the program directory: switch to it first
  eRefused,      // missing, or not a game file: the savegame is not loaded
};

// Logs, and answers, the one error line of a savegame refused for its game
// file: it names the savegame (its path), the game file and why ("is not a
// game file", "cannot be played: ...").
std::string SayGameFileRefused(const std::filesystem::path& savegameFile, const std::string& gameFile,
                               const std::string& why);

// storedName is the savegame's bare game file name, runningGame the running
// game file. For eOtherGame, otherGame is that file's path; for eRefused,
// message says why (it is also logged as an error).
TSavegameGame CheckSavegameGameFile(const std::filesystem::path& savegameFile, const std::string& storedName,
                                    const std::filesystem::path& runningGame,
                                    const std::filesystem::path& programDirectory, std::filesystem::path& otherGame,
                                    std::string& message);
