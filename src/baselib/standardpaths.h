// TStandardPaths: where the per-user files of the running game live. The
// per-user directory is "<base>/<Company>/<Game>/" under the XDG data
// directory (local, the default) or the XDG configuration directory
// (roaming); company and game come from the game file, so each becomes one
// safe path component and the directory stays under its base. A cheap view:
// the names and the flag are process-wide, set once at start-up.
#pragma once

#include <string>
#include <string_view>

class TStandardPaths {
 public:
  TStandardPaths() = default;
  virtual ~TStandardPaths() = default;

  // The game object's company and game names and the game file's base name,
  // used when both names are empty.
  static void SetNames(const std::string& company, const std::string& game, const std::string& fallback);
  // Cleared by the "uld" option: the roaming (configuration) base is used.
  static void SetUseLocalDir(bool useLocalDir);

  // The per-user directory with a trailing "/", created when missing.
  std::string GetConfigDir() const;
  // The same directory; only its failure message differs.
  std::string GetLogFileDir() const;
  // GetConfigDir followed by "Savegames", not created, no trailing "/".
  std::string GetSavegameDir() const;
  // The directory of the running executable, no trailing "/".
  std::string GetDataDir() const;
  // A directory of this process, private to the user (mode 0700, made
  // exclusively once per run and removed at exit); no trailing "/". Empty
  // when it cannot be made: then no temporary file may be written.
  std::string GetTempDir() const;

 private:
  std::string UserDir(const char* purpose) const;
};

// One path component made from outside text: separators become "_", control
// characters are dropped, "." and ".." become empty, and it is cut to 255
// bytes at a character boundary.
std::string MakeSafePathComponent(std::string_view name);
