// Command-line values and the targets of the config.ini readings.
#include "ksplayer/main/startupOptions.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "baselib/log.h"
#include "baselib/resolution.h"
#include "ksplayer/main/commandLine.h"
#include "ksplayer/main/configFile.h"

// Compares lengths first, so "Infos" never matches "Info"; each byte goes through unsigned char
// because std::tolower is undefined for negative char values outside EOF.
bool EqualsNoCase(const std::string& a, const char* b) {
  const size_t length = std::strlen(b);
  if (a.size() != length) return false;
  for (size_t i = 0; i < length; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Checked in order against fixed names only; callers treat any negative result as invalid, since
// -1 is no log level.
int ParseLogLevelName(const std::string& text) {
  if (EqualsNoCase(text, "Error")) return LOG_ERROR;
  if (EqualsNoCase(text, "Warning")) return LOG_WARNING;
  if (EqualsNoCase(text, "Info")) return LOG_INFO;
  return -1;
}

namespace {

// SDL makes no window with a side above this: a larger size could never
// open, and kept in the user's config.ini it would stop every later start.
constexpr int kMaxWindowSide = 16384;

}  // namespace

bool ParseResolutionValue(const std::string& text, int& mode, TSize& windowSize) {
  if (EqualsNoCase(text, "Desktop")) {
    mode = kResolutionDesktop;
  } else if (EqualsNoCase(text, "Game")) {
    mode = kResolutionGame;
  } else if (EqualsNoCase(text, "Auto")) {
    mode = kResolutionAuto;
  } else {
    // The size goes into locals first, so a failed parse such as "20000x480" (above
    // kMaxWindowSide) or "0x480" returns before mode or windowSize change.
    int width = 0, height = 0;
    // A side of 0 is no window: SDL would quietly make it one pixel wide.
    if (!ParseResolution(text, &width, &height) || width < 1 || height < 1 || width > kMaxWindowSide ||
        height > kMaxWindowSide)
      return false;
    windowSize = {width, height};
    // The mode is set only after a valid size is stored, so an explicit mode never pairs with a
    // stale size.
    mode = kResolutionExplicit;
  }
  return true;
}

bool ParseTwoWords(const std::string& text, const char* yes, const char* no, bool& value) {
  // Example with "true"/"false": "FALSE" passes this check, then value becomes false because it
  // does not match the first word.
  if (!EqualsNoCase(text, yes) && !EqualsNoCase(text, no)) return false;
  value = EqualsNoCase(text, yes);
  return true;
}

bool ParseWholeNumber(const std::string& text, long& number) {
  // strtol would read an empty string as 0 with end at the terminator, so empty text must be
  // refused here.
  if (text.empty()) return false;
  // strtol sets errno only on failure, so it is cleared first; "99999999999999999999" then sets
  // ERANGE and is refused, and "12a" is refused by the end check.
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return false;
  number = value;
  return true;
}

void ApplyCommandLine(const TCommandLine& commandLine, TStartupValues& values, TFixedValues& fixed) {
  if (commandLine.gameFile) {
    values.gameFile = *commandLine.gameFile;
    fixed.gameFile = true;
  }
  if (commandLine.window) {
    values.fullscreen = false;
    fixed.fullscreen = true;
  }
  // These only ever switch on: a command line can add a restriction but never lift one a default
  // set.
  values.noSounds = values.noSounds || commandLine.noSounds;
  values.noVideos = values.noVideos || commandLine.noVideos;
  if (commandLine.resolution) {
    // Fixed before parsing, so an invalid value still keeps both config.ini from supplying the
    // resolution.
    fixed.resolution = true;
    if (ParseResolutionValue(*commandLine.resolution, values.resolutionMode, values.windowSize)) {
      // Example: "Desktop" gives a named mode, true; "1024x768" gives kResolutionExplicit, false;
      // a failed parse leaves the flag false.
      fixed.resolutionModeNamed = values.resolutionMode != kResolutionExplicit;
    } else {
      LOG_WARN("Invalid value for command line parameter 'resolution'.");
    }
  }
  if (commandLine.useTextureForWidescreen) {
    fixed.useTextureForWidescreen = true;
    if (!ParseTwoWords(*commandLine.useTextureForWidescreen, "true", "false", values.useTextureForWidescreen))
      LOG_WARN("Invalid value for command line parameter 'usetexforwidescreen'.");
  }
  if (commandLine.logLevel) {
    fixed.logLevel = true;
    const int level = ParseLogLevelName(*commandLine.logLevel);
    if (level < 0) {
      LOG_WARN("Invalid value for command line parameter 'loglevel'.");
    } else {
      values.logLevel = level;
    }
  }
  // The log file gets no fixed flag, and ConfigTargetsFor offers no target for it.
  if (commandLine.logFile) values.logFile = *commandLine.logFile;
  if (commandLine.savegame) {
    fixed.savegame = true;
    values.savegameSlot = *commandLine.savegame;
  }
  if (commandLine.language) {
    fixed.language = true;
    values.language = *commandLine.language;
  }
  // useLocalDir is neither fixed nor a config.ini target, so only this line changes it.
  if (commandLine.useLocalDir && !ParseTwoWords(*commandLine.useLocalDir, "true", "false", values.useLocalDir))
    LOG_WARN("Invalid value for command line parameter 'uselocaldir'.");
}

void WarnOfResolutionModeInWindow(const TStartupValues& values, const TFixedValues& fixed) {
  if (!values.fullscreen && fixed.resolutionModeNamed)
    LOG_WARN("The command line parameter 'resolution' can only be used in fullscreen mode. Parameter is ignored.");
}

// The targets point into values, so values must outlive them; intro, volumes, brightness and the
// savegame and movie passwords have no command-line option and are always targets.
TConfigTargets ConfigTargetsFor(TStartupValues& values, const TFixedValues& fixed, bool programDirectoryFile) {
  TConfigTargets targets;
  if (programDirectoryFile && !fixed.gameFile) targets.gameFile = &values.gameFile;
  if (!fixed.fullscreen) targets.fullscreen = &values.fullscreen;
  targets.intro = &values.intro;
  if (!fixed.resolution) {
    targets.resolutionMode = &values.resolutionMode;
    targets.windowSize = &values.windowSize;
  }
  if (!fixed.useTextureForWidescreen) targets.useTextureForWidescreen = &values.useTextureForWidescreen;
  if (!fixed.logLevel) targets.logLevel = &values.logLevel;
  if (!fixed.savegame) targets.savegameSlot = &values.savegameSlot;
  if (!fixed.language) targets.language = &values.language;
  targets.musicVolume = &values.volumes.music;
  targets.soundVolume = &values.volumes.sound;
  targets.speechVolume = &values.volumes.speech;
  targets.movieVolume = &values.volumes.movie;
  targets.globalVolume = &values.volumes.global;
  targets.brightness = &values.brightness;
  if (programDirectoryFile) targets.gameDataPassword = &values.gameDataPassword;
  targets.savegamePassword = &values.savegamePassword;
  targets.moviePassword = &values.moviePassword;
  return targets;
}

// These also point into values, which must outlive the returned targets.
TConfigTargets PasswordTargetsFor(TStartupValues& values) {
  TConfigTargets targets;
  targets.gameDataPassword = &values.gameDataPassword;
  targets.savegamePassword = &values.savegamePassword;
  targets.moviePassword = &values.moviePassword;
  return targets;
}
