// The console's calls into the running game: the shown scene of the game
// control, and the running actions. Without a game control (or its scene)
// the scene calls answer false, and the commands that need them say so.
#include "ksplayer/debug/consoleGameLink.h"

#include "datastruct/kestrovane.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/gameControl.h"
#include "ksplayer/scenes/sceneEvth.h"
#include "kstables/gameXmlNames.h"

namespace consolegame {

namespace {

// Returns null when there is no game control or it has no scene.
THScene* Scene() {
  TGameControl* control = GetGameControl();
  return control ? control->GetScene() : nullptr;
}

}  // namespace

bool EnterSceneAtObject(const TObjectHandle& object) {
  THScene* scene = Scene();
  // Refuses objects with an empty parent, as well as calls with no scene.
  if (!scene || object.GetParent().IsEmpty()) return false;
  scene->EnterSceneAtObject({}, object, false, -1);
  return true;
}

bool ShowScene(const TObjectHandle& shown) {
  THScene* scene = Scene();
  if (!scene || shown.IsEmpty()) return false;
  scene->EnterScene(shown, false);
  return true;
}

bool SetCharacterToObject(const TObjectHandle& character, const TObjectHandle& object) {
  THScene* scene = Scene();
  if (!scene) return false;
  scene->SetCharacterToObject(character, object, -1);
  return true;
}

// Goes through the control's game data. An empty character stands for the game's current
// character, and the answer is that character's CharacterScene link.
TObjectHandle SceneOfCharacter(const TObjectHandle& character) {
  TGameControl* control = GetGameControl();
  TKestrovane* project = control ? control->GetGameData() : nullptr;
  if (!project) return {};
  const TObjectHandle whose =
      character.IsEmpty() ? project->GetGameObject().GetLink(xmlname::GameCurrentCharacter) : character;
  return whose.GetLink(xmlname::CharacterScene);
}

// Reports success unconditionally. DeleteRunningAction does the same.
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

// The names are left in the order ListRunningActions gives. The completion list sorts them itself.
std::vector<std::string> RunningActionNames() {
  TObjectList active;
  TGAction::ListRunningActions(active);
  std::vector<std::string> names;
  for (const TObjectHandle& action : active) names.push_back(action.GetName().ToWx());
  return names;
}

}  // namespace consolegame
