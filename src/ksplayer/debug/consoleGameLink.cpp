// The console's calls into the running game. The scene control and the
// running actions' dump and stop are not part of this program yet: those
// answer false, and the commands that need them say so.
#include "ksplayer/debug/consoleGameLink.h"

#include "ksplayer/actionGame.h"

namespace consolegame {

bool EnterSceneAtObject(const TObjectHandle&) { return false; }

bool ShowScene(const TObjectHandle&) { return false; }

bool SetCharacterToObject(const TObjectHandle&, const TObjectHandle&) { return false; }

TObjectHandle SceneOfCharacter(const TObjectHandle&) { return {}; }

bool DumpRunningActions(std::vector<std::string>&) { return false; }

TObjectHandle FindRunningActionByName(const std::string& name) {
  for (const auto& action : TGAction::GetRunningActions())
    if (action->GetActiveObject().GetName().ToWx() == name) return action->GetActiveObject();
  return {};
}

TObjectHandle FindRunningActionByActiveId(int activeId) {
  for (const auto& action : TGAction::GetRunningActions())
    if (action->GetActiveObject().GetObjectId().GetObjectId() == activeId) return action->GetActiveObject();
  return {};
}

bool DeleteRunningAction(const TObjectHandle&) { return false; }

std::vector<std::string> RunningActionNames() {
  std::vector<std::string> names;
  for (const auto& action : TGAction::GetRunningActions()) names.push_back(action->GetActiveObject().GetName().ToWx());
  return names;
}

}  // namespace consolegame
