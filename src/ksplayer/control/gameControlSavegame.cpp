// The game control around a savegame: what the running game writes into
// its project before the state is saved, and the rebuild of the run-time
// objects from a state just loaded. The savegame file itself is written
// and read by the savegame files' own code.
#include "ksplayer/control/gameControlEvth.h"

#include "kstables/kestrovaneGame.h"
#include "kstables/gameXmlNames.h"
#include "ksplayer/actionGame.h"
#include "ksplayer/animationGame.h"
#include "ksplayer/characterGame.h"
#include "ksplayer/interactionState.h"
#include "ksplayer/sceneEvth.h"
#include "ksplayer/scripting/scriptSavegameState.h"

using namespace xmlname;

void THGameControl::PrepareSave() {
  if (!game_) return;
  TObjectHandle gameObject = game_->GetGameObject();
  // A menu shown over the game saves the playable scene behind it.
  if (scene_) {
    TObjectHandle scene;
    TPoint scroll;
    scene_->GetSaveSceneAndScroll(scene, scroll);
    if (!scene.IsEmpty()) gameObject.AddLink(GameCurrentScene, scene, false);
    gameObject.SetPoint(GameScrollPosition, scroll, kWriteOnChange);
  }
  TGAction::PrepareRunningActionsForSave();
  TGAnimation::PrepareRunningAnimationsForSave();
  for (TGCharacter* character : GetCharacters()) character->SaveState();
  SaveScriptState(*this, *game_);
}

void THGameControl::RestoreGameState() {
  if (!game_) return;
  TObjectHandle gameObject = game_->GetGameObject();
  SetScrollSpeed(static_cast<float>(gameObject.GetInt(GameScrollSpeed)) / 1000.0f);
  const TObjectHandle sceneToShow = gameObject.GetLink(GameCurrentScene);
  if (scene_) scene_->DeleteReplacedObjects();
  TGAction::LoadActions();
  TGAnimation::LoadAnimations();
  for (TGCharacter* character : GetCharacters()) character->RestoreState();
  if (interaction_) interaction_->LoadSavedObject();
  UpdateInterfaces();
  RestoreScriptState(*this, *game_);

  if (scene_ && !sceneToShow.IsEmpty()) {
    scene_->SetScrollPosition(gameObject.GetPoint(GameScrollPosition));
    scene_->EnterScene(sceneToShow, false);
    scene_->SetEdgeScrollEnabled(sceneToShow.GetBool(SceneScrollOnEdges) && !gameObject.GetBool(GameScrollTo));
  }
  // Setting the language again runs its reaction (the texts' language).
  const TObjectHandle language = gameObject.GetLink(GameStandardLanguage);
  gameObject.ClearLink(GameStandardLanguage, false);
  gameObject.AddLink(GameStandardLanguage, language, true);
  if (gameObject.GetBool(GameQuake))
    StartQuake(gameObject.GetInt(GameQuakeForce), gameObject.GetInt(GameQuakeSpeed));
  else
    StopQuake();
  if (lastMousePosition_.x >= 0) OnMouseMove(lastMousePosition_);
}
