// The shown scene's reactions to changes of its Scenes object.
#include "ksplayer/scenes/sceneEvth.h"

#include <algorithm>

#include "datastruct/datagrp.h"
#include "ksplayer/characters/characterGame.h"
#include "ksplayer/gameControl.h"
#include "ksplayer/runningGame.h"
#include "kstables/gameXmlNames.h"
#include "mmedialib/soundInterface.h"

using namespace xmlname;

namespace {

// A new background music fades in over the old one in this time.
constexpr int kMusicChangeFadeMs = 3000;

}  // namespace

// The handler is removed from whatever scene it watches last, so no event reaches a destroyed
// handler.
THScene::~THScene() { registered_.RemoveEventHandler(this); }

void THScene::RegisterWith(const TObjectHandle& scene) {
  // The old scene is left first, so one scene at a time is watched.
  registered_.RemoveEventHandler(this);
  registered_ = scene;
  registered_.AddEventHandler(this, kEventFieldChanged);
}

void THScene::ShowSceneRegistered(const TObjectHandle& scene, bool fade) {
  if (scene.IsEmpty()) return;
  // The new scene is watched before it is shown, so changes made by its entering actions are
  // handled.
  RegisterWith(scene);
  ShowScene(scene, fade);
}

void THScene::ShowSceneOfObject(const TObjectHandle& character, const TObjectHandle& object, bool fade,
                                int direction) {
  const TObjectHandle scene = object.GetParent();
  if (scene.IsEmpty()) return;
  RegisterWith(scene);
  TGScene::ShowSceneOfObject(character, object, fade, direction);
}

void THScene::OnEvent(int, int fieldId, TKestrovaneObject*) {
  TSoundInterface* sound = RunningSoundEngine();
  switch (fieldId) {
    case SceneBackgroundMusic:
      if (!sound) break;
      // A running fade ends first. The new music then starts and fades over the old one in
      // kMusicChangeFadeMs, the 3000 ms set above.
      sound->EndFade();
      sound->StartSound(handle_.GetPath(SceneBackgroundMusic), handle_.GetInt(SceneMusicVolume),
                        handle_.GetInt(SceneMusicBalance), true, kSoundMusic, true, 0);
      sound->StartFade(kFadeToNew, kMusicChangeFadeMs, false);
      break;
    case SceneScrollOnEdges: SetEdgeScrollEnabled(handle_.GetBool(SceneScrollOnEdges)); break;
    case SceneMusicVolume:
    case SceneMusicBalance:
      if (sound)
        sound->SetSoundPropertiesByFile(handle_.GetPath(SceneBackgroundMusic), handle_.GetInt(SceneMusicVolume),
                                        handle_.GetInt(SceneMusicBalance), kSoundMusic, true, false);
      break;
    case SceneLightMap: LoadLightMap(); break;
    case SceneScrollableArea: SetScrollBounds(handle_.GetRect(SceneScrollableArea), GetWidth(), GetHeight()); break;
    case SceneBrightness: {
      const int value = handle_.GetInt(SceneBrightness);
      const int clamped = std::clamp(value, 0, 100);
      // As in SwitchMenu: 150 is written back as 100, and 0.5 of full brightness comes from 50.
      if (clamped != value) handle_.SetInt(SceneBrightness, clamped, kWriteOnChange);
      brightness_ = static_cast<float>(clamped) / 100.0f;
      break;
    }
    case SceneCurrentWaySystem: {
      const TObjectHandle waySystem = handle_.GetLink(SceneCurrentWaySystem);
      const TObjectHandle owner = waySystem.GetParent();
      TGameControl* control = GetGameControl();
      // The way system applies to each character standing in the scene that owns it, shown or not.
      if (control && !owner.IsEmpty())
        for (TGCharacter* character : control->GetCharacters())
          if (character->GetHandle().GetLink(CharacterScene) == owner) character->SetWaySystem(waySystem, true);
      break;
    }
    default: break;
  }
}
