// The savegame directory and its listing. The directory is read with the
// standard library's directory iterator; a missing or unreadable directory
// lists nothing.
#include "ksplayer/savegames/savegameDirectory.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <system_error>

#include "baselib/standardpaths.h"

namespace {

constexpr std::string_view kSavegamePrefix = "savegame";
constexpr std::string_view kBookmarkPrefix = "bookmark";
constexpr const char* kSavegameExtension = ".dat";

std::filesystem::path& RememberedDirectory() {
  static std::filesystem::path directory;
  return directory;
}

// "savegame*.*": the prefix, then a "." somewhere after it.
bool MatchesSavegamePattern(const std::string& name) {
  return name.compare(0, kSavegamePrefix.size(), kSavegamePrefix) == 0 &&
         name.find('.', kSavegamePrefix.size()) != std::string::npos;
}

// Calls visit with the name of every entry of the directory until it answers
// false; nothing when the directory cannot be opened.
template <typename TVisit>
void ForEachEntryName(const std::filesystem::path& directory, TVisit visit) {
  std::error_code error;
  std::filesystem::directory_iterator entries(directory, error);
  if (error) return;
  for (const auto end = std::filesystem::directory_iterator(); entries != end; entries.increment(error)) {
    if (error) return;
    if (!visit(entries->path().filename().string())) return;
  }
}

}  // namespace

void InitSavegameDirectory() { InitSavegameDirectory(TStandardPaths().GetSavegameDir()); }

void InitSavegameDirectory(const std::filesystem::path& directory) { RememberedDirectory() = directory; }

std::filesystem::path GetSavegameDirectory() {
  if (RememberedDirectory().empty()) InitSavegameDirectory();
  return RememberedDirectory();
}

std::filesystem::path MakeSavegameFilePath(bool bookmark, int slot) {
  char number[16];
  std::snprintf(number, sizeof number, "%02d", slot);
  std::string name(bookmark ? kBookmarkPrefix : kSavegamePrefix);
  name += number;
  name += kSavegameExtension;
  return GetSavegameDirectory() / name;
}

int ParseSavegameNumber(const std::string& fileName) {
  if (!MatchesSavegamePattern(fileName)) return -1;
  const size_t start = kSavegamePrefix.size();
  const size_t dot = fileName.find('.', start);
  if (dot == start) return -1;
  long long value = 0;
  for (size_t i = start; i < dot; ++i) {
    const char c = fileName[i];
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
    if (value > std::numeric_limits<int>::max()) return -1;
  }
  return static_cast<int>(value);
}

bool ListSavegameNumbers(std::vector<int>& numbers) {
  numbers.clear();
  ForEachEntryName(GetSavegameDirectory(), [&](const std::string& name) {
    const int number = ParseSavegameNumber(name);
    if (number >= 0) numbers.push_back(number);
    return true;
  });
  std::sort(numbers.begin(), numbers.end());
  // "savegame2.dat" and "savegame02.dat" name the same slot, whose file is
  // the second: it is listed once.
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return !numbers.empty();
}

bool HasAnySavegame() {
  bool found = false;
  ForEachEntryName(GetSavegameDirectory(), [&](const std::string& name) {
    found = MatchesSavegamePattern(name);
    return !found;
  });
  return found;
}
