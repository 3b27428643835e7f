// The player's command line: three switches, eight options with a value and
// an optional game file, each option with a short name given after one dash
// ("-w", "-r 640x480") and a long name after two ("--window",
// "--resolution=640x480"). Parsing only checks the form: an unknown option,
// a missing value or a savegame slot that is no whole number of 0 or more
// stops the start; the other values are judged where they are used
// (startupOptions.h), which warns of one it cannot use and goes on.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct TCommandLine {
  bool window = false;
  bool noSounds = false;
  bool noVideos = false;
  std::optional<std::string> resolution;
  std::optional<std::string> useTextureForWidescreen;
  std::optional<std::string> logLevel;
  std::optional<std::string> logFile;
  std::optional<int> savegame;
  std::optional<std::string> graphics;
  std::optional<std::string> language;
  std::optional<std::string> useLocalDir;
  std::optional<std::string> gameFile;
};

// Parses the arguments after the program name. False for an unknown option,
// a switch given a value, a missing value, a slot of "-s" that is no whole
// number of 0 or more, a second parameter or a request for help; the
// report then holds what the user is to see (a reason, if any, and the usage).
// With no arguments at all nothing is parsed and the answer is true.
bool ParseCommandLine(const std::vector<std::string>& arguments, TCommandLine& commandLine, std::string& report);

// The usage text with every option and its help.
std::string CommandLineUsage(const std::string& programName);
