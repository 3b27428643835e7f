// The start-up values of the player, their defaults, and the command line's
// share in them. A value given on the command line is fixed: neither
// config.ini may change it afterwards, even when the given value was invalid.
#pragma once

#include <optional>
#include <string>

#include "baselib/geometry.h"

struct TCommandLine;
struct TConfigTargets;

enum TResolutionMode : int {
  kResolutionGame = 0,
  kResolutionAuto = 1,
  kResolutionDesktop = 2,
  kResolutionExplicit = 3,
};

// "Everything": no record is filtered out.
inline constexpr int kLogLevelEverything = 10000;

struct TVolumes {
  int music = 100;
  int sound = 100;
  int speech = 100;
  int movie = 100;
  int global = 100;
  friend bool operator==(const TVolumes&, const TVolumes&) = default;
};

struct TStartupValues {
  std::string gameFile;
  bool fullscreen = true;
  bool intro = true;
  int resolutionMode = kResolutionAuto;
  // The explicit window size of mode kResolutionExplicit.
  TSize windowSize{640, 480};
  bool useTextureForWidescreen = true;
  bool useLocalDir = true;
  bool noSounds = false;
  bool noVideos = false;
  int logLevel = kLogLevelEverything;
  std::string logFile;
  int savegameSlot = -1;
  std::string language;
  TVolumes volumes;
  int brightness = 100;
  // The container passwords a config.ini may give; unset keeps the settings.
  std::optional<std::string> gameDataPassword;
  std::optional<std::string> savegamePassword;
  std::optional<std::string> moviePassword;
};

// Which values the command line fixed.
struct TFixedValues {
  bool gameFile = false;
  bool fullscreen = false;
  bool resolution = false;
  // The command line named a mode (game, auto, desktop), which only full
  // screen uses; a size or an invalid value names none.
  bool resolutionModeNamed = false;
  bool useTextureForWidescreen = false;
  bool logLevel = false;
  bool savegame = false;
  bool language = false;
};

// Takes the command line's values, logging a warning for each invalid one
// (which leaves the default).
void ApplyCommandLine(const TCommandLine& commandLine, TStartupValues& values, TFixedValues& fixed);
// Once both config.ini are read and so full screen is settled: a mode the
// command line named for a window is ignored, and the user is told so.
void WarnOfResolutionModeInWindow(const TStartupValues& values, const TFixedValues& fixed);

// The targets of a config.ini read: every value the command line did not
// fix; the game file and the game-data password only when asked for (the
// program directory's file).
TConfigTargets ConfigTargetsFor(TStartupValues& values, const TFixedValues& fixed, bool programDirectoryFile);
// Only the password targets (the program directory's file when a game file
// was named: the game file cannot be opened without the game-data password).
TConfigTargets PasswordTargetsFor(TStartupValues& values);

// "Error", "Warning", "Info" in any case: 1, 2, 5; -1 for anything else.
int ParseLogLevelName(const std::string& text);
// "Game", "Auto", "Desktop" in any case, or a size like "640x480" with each
// side from 1 to 16384; false for anything else, leaving the outputs alone.
bool ParseResolutionValue(const std::string& text, int& mode, TSize& windowSize);
// One of two words in any case ("true"/"false", "Yes"/"No"): value := the
// first; false for anything else, leaving value alone.
bool ParseTwoWords(const std::string& text, const char* yes, const char* no, bool& value);
// A whole decimal number, sign allowed, in the range of long; false for
// anything else, leaving number alone.
bool ParseWholeNumber(const std::string& text, long& number);
// Compares ASCII text without regard to case.
bool EqualsNoCase(const std::string& a, const char* b);
