// The game file of a savegame: reduced to a bare name, then looked for beside
// the running game and in the program directory before the game control may
// switch to it.
#include "ksplayer/savegames/savegameGameFile.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "baselib/composedentry.h"
#include "baselib/composedfile.h"
#include "baselib/composedfileManager.h"
#include "baselib/containerPasswords.h"
#include "baselib/log.h"

namespace {

bool IsProjectFile(const std::filesystem::path& file) {
  std::string extension = FileExtension(file.string());
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == "kpf" || extension == "kpx";
}

TSavegameGame Refuse(const std::filesystem::path& savegameFile, const std::string& storedName, const char* why,
                     std::string& message) {
  message = SayGameFileRefused(savegameFile, storedName, why);
  return TSavegameGame::eRefused;
}

}  // namespace

std::string SayGameFileRefused(const std::filesystem::path& savegameFile, const std::string& gameFile,
                               const std::string& why) {
  const std::string message = "The savegame '" + savegameFile.string() + "' belongs to the game file '" + gameFile +
                              "', which " + why + ". The savegame is not loaded.";
  LOG_ERR("%s", message.c_str());
  return message;
}

std::string BareGameFileName(const std::string& storedPath) {
  const size_t separator = storedPath.find_last_of("/\\");
  std::string name = separator == std::string::npos ? storedPath : storedPath.substr(separator + 1);
  if (name == "." || name == "..") name.clear();
  return name;
}

TSavegameGame CheckSavegameGameFile(const std::filesystem::path& savegameFile, const std::string& storedName,
                                    const std::filesystem::path& runningGame,
                                    const std::filesystem::path& programDirectory, std::filesystem::path& otherGame,
                                    std::string& message) {
  otherGame.clear();
  message.clear();
  const std::string name = BareGameFileName(storedName);
  if (name.empty() || name == BareGameFileName(runningGame.string())) return TSavegameGame::eRunningGame;

  // A bare name is looked for beside the running game, which may have come
  // from a directory of its own with the other games it replaces itself
  // by, and in the program directory: never anywhere a stored path leads.
  std::filesystem::path candidate;
  std::error_code error;
  for (const std::filesystem::path& directory : {runningGame.parent_path(), programDirectory})
    if (candidate.empty() && std::filesystem::is_regular_file(directory / name, error)) candidate = directory / name;
  if (candidate.empty())
    return Refuse(savegameFile, name, "is neither beside the running game nor in the program directory", message);
  if (TComposedFileManager::IsContainerGameFile(candidate)) {
    // Opened on its own: the running game's containers stay as they are.
    TComposedFile container;
    if (!container.Open(candidate, TContainerPasswords::GameData(), -1) || container.GetEntryCount() == 0)
      return Refuse(savegameFile, name, "does not open as a game file", message);
  } else if (!IsProjectFile(candidate)) {
    return Refuse(savegameFile, name, "is not a game file", message);
  }
  otherGame = candidate;
  return TSavegameGame::eOtherGame;
}
