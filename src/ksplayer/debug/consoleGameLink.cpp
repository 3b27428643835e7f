// The console's calls into the running game. The scene control (showing and
// entering scenes, placing characters) is not part of this program yet:
// those answer false, and the commands that need them say so.
#include "ksplayer/debug/consoleGameLink.h"

#include "ksplayer/actionGame.h"

namespace consolegame {

bool EnterSceneAtObject(const TObjectHandle&) { return false; }

bool ShowScene(const TObjectHandle&) { return false; }

bool SetCharacterToObject(const TObjectHandle&, const TObjectHandle&) { return false; }

TObjectHandle SceneOfCharacter(const TObjectHandle&) { return {}; }

bool DumpRunningActions(std::vector<std::string>& lines) {
  TGAction::DumpRunningActions(lines);
  return true;
}

TObjectHandle FindRunningActionByName(const std::string& name) { return TGAction::FindRunningActionByName(name); }

TObjectHandle FindRunningActionByActiveId(int activeId) { return TGAction::FindRunningActionByActiveId(activeId); }

bool DeleteRunningAction(const TObjectHandle& active) {
  TGAction::DeleteRunningAction(active, false);
  return true;
}

std::vector<std::string> RunningActionNames() {
  TObjectList active;
  TGAction::ListRunningActions(active);
  std::vector<std::string> names;
  for (const TObjectHandle& action : active) names.push_back(action.GetName().ToWx());
  return names;
}

}  // namespace consolegame
