// Per-user directories on the XDG base directories.
#include "baselib/standardpaths.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include "baselib/log.h"
#include "platform/userdirs.h"

namespace {

constexpr const char* kStudioLevel = "KestrovaneStudio";
constexpr const char* kSavegameLevel = "Savegames";
// Cap on the bytes of one path component; MakeSafePathComponent cuts longer names to it.
constexpr size_t kMaxComponentBytes = 255;  // NAME_MAX
// The XDG base directories are created private when missing.
constexpr unsigned kBaseDirMode = 0700;
// Mode asked for the company, game and fallback levels below the base, unlike the private mode
// used only when the base itself is missing.
constexpr unsigned kUserDirMode = 0777;

// Process-wide state written by SetNames and SetUseLocalDir and read by UserDir; the mutex guards
// all four fields. useLocalDir starts true, which selects the XDG data base.
struct TPathSettings {
  std::mutex mutex;
  std::string company;
  std::string game;
  std::string fallback;
  bool useLocalDir = true;
};

// A function-local static is built on first use, so the settings exist whichever caller reaches
// them first during start-up.
TPathSettings& Settings() {
  static TPathSettings settings;
  return settings;
}

// An XDG variable counts only when it holds an absolute path.
std::string XdgBase(const char* variable, const char* defaultBelowHome) {
  // A relative value is ignored: XDG_DATA_HOME="data" falls through to "<home>/.local/share".
  std::string base = GetEnvironmentText(variable);
  if (!base.empty() && base.front() == '/') return base;
  std::string home = GetHomeDirectory();
  // With no home directory the result becomes "./.local/share" (or "./.config"), relative to the
  // working directory.
  if (home.empty()) {
    LOG_ERR("cannot find the home directory for %s", variable);
    home = ".";
  }
  if (home.back() != '/') home += '/';
  return home + defaultBelowHome;
}

// Owns the run's private temporary directory and removes it at exit.
class TPrivateTempDir {
 public:
  TPrivateTempDir() {
    std::string base = GetEnvironmentText("TMPDIR");
    // TMPDIR counts only when it is absolute and names an existing directory; otherwise "/tmp" is
    // used.
    if (base.empty() || base.front() != '/' || !IsExistingDirectory(base)) base = "/tmp";
    // Empty on failure; GetTempDir then answers empty and the destructor removes nothing.
    path_ = CreatePrivateDirectory(base, "ksplayer-");
    if (path_.empty()) LOG_ERR("cannot create a private temporary directory in (%s)", base.c_str());
  }
  ~TPrivateTempDir() {
    if (path_.empty()) return;
    std::error_code ignored;
    // The error_code overload keeps the exit-time destructor from throwing; a failed removal is
    // silently left behind.
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

// Example: "Acme/Games\x01" becomes "Acme_Games": separators turn into "_" and bytes below 0x20
// and 0x7F are dropped.
std::string MakeSafePathComponent(std::string_view name) {
  std::string safe;
  safe.reserve(name.size());
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) continue;
    safe += (c == '/' || c == '\\') ? '_' : c;
  }
  // "." or ".." would name the current or parent directory; an empty answer makes UserDir leave
  // that level out.
  if (safe == "." || safe == "..") return {};
  // When safe[255] is a continuation byte, cut steps back to that character's lead byte, so resize
  // drops the whole split character rather than half of it.
  if (safe.size() > kMaxComponentBytes) {
    size_t cut = kMaxComponentBytes;
    while (cut > 0 && (static_cast<unsigned char>(safe[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    safe.resize(cut);
  }
  return safe;
}

void TStandardPaths::SetNames(const std::string& company, const std::string& game, const std::string& fallback) {
  TPathSettings& settings = Settings();
  std::lock_guard lock(settings.mutex);
  settings.company = company;
  settings.game = game;
  settings.fallback = fallback;
}

void TStandardPaths::SetUseLocalDir(bool useLocalDir) {
  TPathSettings& settings = Settings();
  std::lock_guard lock(settings.mutex);
  settings.useLocalDir = useLocalDir;
}

// The names are sanitised under the lock and the path is built outside it; every call re-reads the
// settings, so a later SetNames changes later answers.
std::string TStandardPaths::UserDir(const char* purpose) const {
  std::string company, game, fallback;
  bool useLocalDir;
  {
    TPathSettings& settings = Settings();
    std::lock_guard lock(settings.mutex);
    company = MakeSafePathComponent(settings.company);
    game = MakeSafePathComponent(settings.game);
    fallback = MakeSafePathComponent(settings.fallback);
    useLocalDir = settings.useLocalDir;
  }
  std::string base = useLocalDir ? XdgBase("XDG_DATA_HOME", ".local/share") : XdgBase("XDG_CONFIG_HOME", ".config");
  if (base.back() != '/') base += '/';

  std::string dir = base;
  if (!company.empty()) dir += company + "/";
  if (!game.empty()) dir += game + "/";
  // Example: company "A" and game "" give "<base>/A/"; both empty with fallback "g" give
  // "<base>/<studio level>/g/".
  if (company.empty() && game.empty()) {
    dir += std::string(kStudioLevel) + "/";
    if (!fallback.empty()) dir += fallback + "/";
  }

  // The base is created with the private mode only when missing, then the rest with kUserDirMode;
  // substr drops the trailing "/". A failure is only logged and the path is still returned.
  if (!IsExistingDirectory(dir)) {
    const bool created = (IsExistingDirectory(base) || CreateDirectoryTree(base, kBaseDirMode)) &&
                         CreateDirectoryTree(dir.substr(0, dir.size() - 1), kUserDirMode);
    if (!created) LOG_ERR("cannot create directory (%s) for %s", dir.c_str(), purpose);
  }
  return dir;
}

std::string TStandardPaths::GetConfigDir() const { return UserDir("config"); }

std::string TStandardPaths::GetLogFileDir() const { return UserDir("logfile"); }

// GetConfigDir ends with "/", so this gives "<dir>/Savegames".
std::string TStandardPaths::GetSavegameDir() const { return GetConfigDir() + kSavegameLevel; }

std::string TStandardPaths::GetDataDir() const {
  std::string dir = GetExecutableDirectory();
  return dir.empty() ? std::string(".") : dir;
}

std::string TStandardPaths::GetTempDir() const {
  // Built on the first call only, so one directory per run; its static destructor removes it at
  // exit.
  static TPrivateTempDir privateDir;
  return privateDir.Path();
}
