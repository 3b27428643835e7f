// The runtime's short ways to the running game.
#include "ksplayer/runningGame.h"

#include "datastruct/kestrovane.h"
#include "ksplayer/gameControl.h"
#include "kstables/gameXmlNames.h"

// Answers an empty handle when there is no game control or the control has no project.
TObjectHandle RunningGameObject() {
  TGameControl* control = GetGameControl();
  TKestrovane* project = control ? control->GetGameData() : nullptr;
  return project ? project->GetGameObject() : TObjectHandle();
}

// Built on RunningGameObject, so it starts from the same empty handle when no game runs.
TObjectHandle ShownSceneObject() { return RunningGameObject().GetLink(xmlname::GameCurrentScene); }

bool IsShownSceneMenu() { return ShownSceneObject().GetBool(xmlname::SceneIsMenu); }

// Each of these asks the game control when one exists and answers null otherwise. The control
// itself may also answer null, as the sound engine does while sound is off.
TSoundInterface* RunningSoundEngine() {
  TGameControl* control = GetGameControl();
  return control ? control->GetSoundEngine() : nullptr;
}

TInteractionState* RunningInteraction() {
  TGameControl* control = GetGameControl();
  return control ? control->GetInteraction() : nullptr;
}

THScene* RunningScene() {
  TGameControl* control = GetGameControl();
  return control ? control->GetScene() : nullptr;
}

TPaintControl* RunningSceneView() {
  TGameControl* control = GetGameControl();
  return control ? control->GetScenePaintControl() : nullptr;
}

TFontManager* RunningFonts() {
  TGameControl* control = GetGameControl();
  return control ? control->GetFontManager() : nullptr;
}
