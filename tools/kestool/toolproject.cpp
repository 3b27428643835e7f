// The game project as kestool's project.
#include "toolproject.h"

#include "datastruct/projectFileLoad.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/schemas.h"

std::unique_ptr<TKestrovane> LoadToolProject(const std::filesystem::path& file, const std::string& password) {
  auto game = std::make_unique<TKestrovaneGame>();
  if (!LoadProjectFile(*game, file, password)) return nullptr;
  // The readers build the schemas for the stored version of an older file.
  if (!game->FinishGameLoad(GetGameTypeGroup().GetStoredVersion(), false, nullptr)) return nullptr;
  return game;
}
