// The command line of kestool: the command word, its positional arguments
// and the options shared by every command.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct TToolArgs {
  std::string command;
  std::vector<std::string> positionals;
  std::optional<std::string> output;    // -o OUT
  std::optional<std::string> password;  // --password TEXT
  bool savegame = false;                // --savegame
  bool help = false;                    // --help or -h: the usage, nothing else

  // The container password these options select: the given text, the
  // savegame setting, or the game-data setting.
  std::string ContainerPassword() const;
};

// Splits argv; on a malformed command line `error` says why and the answer is
// nothing.
std::optional<TToolArgs> ParseToolArgs(int argc, char** argv, std::string& error);
