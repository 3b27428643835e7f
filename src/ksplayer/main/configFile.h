// config.ini: the player's settings file, one "Key = value" per line, read
// from the program directory and from the user's directory, and the volume
// lines written back into the user's file at exit.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "baselib/geometry.h"
#include "ksplayer/main/startupOptions.h"

// Where a reading puts each setting; a null target is never written, which
// is how values fixed by the command line (and the game file, in the user's
// file) stay untouched.
struct TConfigTargets {
  std::string* gameFile = nullptr;
  bool* fullscreen = nullptr;
  bool* intro = nullptr;
  int* resolutionMode = nullptr;
  bool* useTextureForWidescreen = nullptr;
  TSize* windowSize = nullptr;
  int* logLevel = nullptr;
  // Accepted for symmetry with the command line; no key sets it.
  int* savegameSlot = nullptr;
  std::string* language = nullptr;
  int* musicVolume = nullptr;
  int* soundVolume = nullptr;
  int* speechVolume = nullptr;
  int* movieVolume = nullptr;
  int* globalVolume = nullptr;
  int* brightness = nullptr;
  // The container passwords; their values are never logged.
  std::optional<std::string>* gameDataPassword = nullptr;
  std::optional<std::string>* savegamePassword = nullptr;
  std::optional<std::string>* moviePassword = nullptr;
};

// Reads one file into the targets. Answers true when a line without "=" or
// with an unknown key was met, false otherwise and for a missing file.
bool LoadConfigFile(const std::filesystem::path& file, const TConfigTargets& targets);
// The same for text already read (byte-order mark and line ends as in a file).
bool LoadConfigText(const std::string& bytes, const TConfigTargets& targets);

// Rewrites directory + "config.ini" with every line but the volume lines
// (those whose key is one of the five volume keys), then the five volume
// lines. The new file replaces the old one in one rename, so a failure leaves
// the old file whole; it keeps the old file's permissions (a new file is
// readable by its user only). False (logged) on failure.
bool WriteVolumeFile(const std::filesystem::path& directory, const TVolumes& volumes);
// The same in the user's configuration directory.
bool WriteVolume(const TVolumes& volumes);

// The text of a file that may start with a UTF-8, UTF-16 or UTF-32 byte-order
// mark, as UTF-8 without it.
std::string DecodeTextWithByteOrderMark(const std::string& bytes);
