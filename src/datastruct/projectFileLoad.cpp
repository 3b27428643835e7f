// The game-file road and the plain-file road of a whole-project load.
#include "datastruct/projectFileLoad.h"

#include "baselib/composedfile.h"
#include "baselib/composedfileManager.h"
#include "baselib/log.h"
#include "datastruct/kestrovane.h"

// Game files go through the main container: the stream name is built from its entry count and read
// with the password; plain files are read by path with no password.
bool LoadProjectFile(TKestrovane& project, const std::filesystem::path& file, const std::string& password) {
  std::string stream = file.string();
  std::string streamPassword;
  if (TComposedFileManager::IsComposedFile(file)) {
    if (!TComposedFileManager::OpenMainContainer(file, password)) {
      LOG_ERR("Cannot open the game file %s (not a container, wrong password or damaged)", file.c_str());
      return false;
    }
    stream = TComposedFileManager::MakeProjectEntryName(file, TComposedFileManager::GetMainContainer().GetEntryCount());
    streamPassword = password;
  }
  // Pass 0 is the pre-load and pass 1 the full load; the && skips the full load when the pre-load
  // fails.
  const bool loaded = project.Load(stream, streamPassword, false, 0, nullptr, nullptr, nullptr) &&
                      project.Load(stream, streamPassword, false, 1, nullptr, nullptr, nullptr);
  // Containers are closed on success and failure alike, after both passes.
  TComposedFileManager::CloseAll();
  return loaded;
}
