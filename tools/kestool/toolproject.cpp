// The game project as kestool's project.
#include "toolproject.h"

#include "datastruct/projectFileLoad.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/schemas.h"

std::unique_ptr<TKestrovane> CreateToolProject() { return std::make_unique<TKestrovaneGame>(); }

bool LoadToolProject(TKestrovane& project, const std::filesystem::path& file, const std::string& password) {
  if (!LoadProjectFile(project, file, password)) return false;
  auto* game = dynamic_cast<TKestrovaneGame*>(&project);
  if (!game) return true;
  // The readers build the schemas for the stored version of an older file.
  return game->FinishGameLoad(GetGameTypeGroup().GetStoredVersion(), false, nullptr);
}
