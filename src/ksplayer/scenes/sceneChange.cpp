// Changing the shown scene: the fade effect before and after the change,
// the leaving and entering actions, placing a character, the switch into a
// menu scene over the suspended playable scene and back, rebuilding the
// objects, savegames and characters, and keeping objects and characters
// across changes.
#include <algorithm>

#include "datastruct/datagrp.h"
#include "graphicslib/graphics_instance.h"
#include "graphicslib/graphics_interface.h"
#include "graphicslib/picture.h"
#include "kscommon/particles/particleSystemGame.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/characters/characterGame.h"
#include "ksplayer/gameControl.h"
#include "ksplayer/menuPause.h"
#include "ksplayer/runningGame.h"
#include "ksplayer/savegames/savegameArea.h"
#include "ksplayer/scenes/interactionState.h"
#include "ksplayer/scenes/objectEvth.h"
#include "ksplayer/scenes/sceneGame.h"
#include "ksplayer/texts/textGame.h"
#include "kstables/gameXmlNames.h"
#include "mmedialib/soundInterface.h"

using namespace xmlname;

namespace {

// Values of GameFadeEffect.
enum : int {
  kEffectNone = 0,
  kEffectFadeIn = 1,
  kEffectFadeOut = 2,
  kEffectFadeInAndOut = 3,
  kEffectFadeToNew = 4,
  kEffectShiftLeft = 5,
  kEffectShiftRight = 6,
  kEffectTunnel = 7,
};

// Execution types of a scene's own actions.
constexpr int kAtBeginningOfScene = 31;
constexpr int kAtEndOfScene = 32;

// A menu opened over a playable scene keeps the characters' graphics for
// this many scene builds when the game asks for it.
constexpr int kMenuKeepCount = 3;

const TPoint kNoPosition{-1, -1};

int OppositeDirection(int angle) { return angle + 180 < 360 ? angle + 180 : angle - 180; }

// Effects that show a capture of the old screen moving into the new one.
bool UsesCaptures(int effect) {
  return effect != kEffectNone && effect != kEffectFadeIn && effect != kEffectFadeOut &&
         effect != kEffectFadeInAndOut && effect != kEffectTunnel;
}

bool Contains(const std::vector<TGCharacter*>& list, const TGCharacter* character) {
  return std::find(list.begin(), list.end(), character) != list.end();
}

}  // namespace

// Links come sorted, so a scene's actions of one execution type start in that order; only actions
// that AddRunningAction accepts are executed.
void TGScene::RunSceneActions(const TObjectHandle& scene, int executionType) {
  TObjectList actions;
  scene.GetLinksSorted(SceneActions, actions);
  for (const TObjectHandle& action : actions)
    if (action.GetInt(ActionExecutionType) == executionType)
      if (TGAction* started = TGAction::AddRunningAction(action)) started->Execute(false, nullptr);
}

// The effect and delay are read once here; the fade before the change and the music fade use these
// values even if an entering action changes GameFadeEffect later. With a delay of 1000, half is
// 500, so fade in-and-out and the tunnel each spend 500 ms closing and 500 ms opening.
void TGScene::ChangeScene(bool fade, const TObjectHandle& scene, const TObjectHandle& character,
                          const TPoint& position, int direction) {
  TGameControl* control = GetGameControl();
  TGraphicsInterface* renderer = GetGraphics();
  TSoundInterface* sound = RunningSoundEngine();
  TObjectHandle game = RunningGameObject();
  const int effect = game.GetInt(GameFadeEffect);
  const int duration = game.GetInt(GameFadeDelay);
  const int half = duration / 2;
  const bool fading = fade && effect != kEffectNone;
  // Set for the whole change and cleared only at the end, with the cursor hidden in between.
  fading_ = true;
  if (control) control->SetCursorVisible(false);
  // The new scene's music path is passed before anything fades, while the old scene's sound still
  // plays.
  if (sound) sound->KeepMusicIfCurrent(scene.GetPath(SceneBackgroundMusic));
  // A savegame written from the menu shows the playable scene.
  if (!handle_.GetBool(SceneIsMenu) && scene.GetBool(SceneIsMenu) && renderer) renderer->CaptureScreen(true);

  TSpriteTexture* oldScreen = nullptr;
  // Only the half before the change happens here; fade-in has nothing to do yet.
  if (fading) {
    if (sound) sound->EndFade();
    auto fadeOut = [&](int kind, int ms) {
      if (sound) sound->StartFade(kFadeOut, ms, true);
      if (renderer) renderer->PlayTransition(kind, ms, nullptr, nullptr, sound, control);
    };
    switch (effect) {
      case kEffectFadeIn: break;
      case kEffectFadeOut: fadeOut(kTransitionFadeOut, duration); break;
      case kEffectFadeInAndOut: fadeOut(kTransitionFadeOut, half); break;
      case kEffectTunnel: fadeOut(kTransitionIrisClosing, half); break;
      default:
        // The effects that use captures (4, 5, 6 and any unknown number) need the old screen. A
        // failed capture is released and nulled, so PlayFadeAfterChange later finds no old screen
        // and skips the transition.
        if (renderer && !renderer->CaptureScreenTexture(oldScreen)) {
          renderer->ReleaseSpriteTexture(oldScreen);
          oldScreen = nullptr;
        }
        break;
    }
  }

  // The leaving actions run while handle_ still names the old scene.
  lightMap_->Unload();
  RunSceneActions(handle_, kAtEndOfScene);
  handle_ = scene;
  game.AddLink(GameCurrentScene, scene, false);  // a notified write would change the scene again
  // The character is placed before the menu switch and the rebuild, so CollectCharacters sees it
  // with its new scene and position.
  if (!character.IsEmpty()) PlaceCharacter(character, position, direction, scene);
  SwitchMenu();
  BuildSceneObjects();
  if (control) control->ReattachCharacterTexts();
  LoadParticleSystem();
  // A snoop fade of the old scene does not carry over; the new scene starts idle.
  snoopState_ = kSnoopIdle;
  TGAnimation::UpdateRunningAnimations();
  RunSceneActions(scene, kAtBeginningOfScene);

  // The new scene in the back buffer; an entering action may have chosen a
  // slide, which shows no interfaces.
  if (renderer) renderer->BeginFrame();
  Paint();
  // GameFadeEffect is read again here because the entering actions above may have changed it.
  const int effectNow = game.GetInt(GameFadeEffect);
  if (control && effectNow != kEffectShiftLeft && effectNow != kEffectShiftRight) control->PaintInterfaces();
  if (control) control->DrawTexts();

  if (sound) {
    sound->EndFade();
    const std::filesystem::path music = scene.GetPath(SceneBackgroundMusic);
    if (!music.empty())
      sound->StartSound(music, scene.GetInt(SceneMusicVolume), scene.GetInt(SceneMusicBalance), true, kSoundMusic,
                        effect != kEffectFadeOut, 0);
    else
      sound->StopMusic(effect != kEffectFadeOut);
    // The music fade mirrors the screen fade: the full delay for fade-in, half for in-and-out and
    // the tunnel (the other half ran before the change), and a fade to the new music for the
    // capture effects. Fade-out starts no fade, because the new scene appears at once.
    switch (effect) {
      case kEffectFadeOut: break;
      case kEffectFadeIn: sound->StartFade(kFadeIn, duration, true); break;
      case kEffectFadeInAndOut:
      case kEffectTunnel: sound->StartFade(kFadeIn, half, true); break;
      case kEffectFadeToNew:
      case kEffectShiftLeft:
      case kEffectShiftRight: sound->StartFade(kFadeToNew, duration, true); break;
      default: sound->StartFade(effect, duration, true); break;  // none and unknown effects by their number
    }
  }

  // Fade-out ends with the change, so no after-change fade is played; any old screen captured is
  // released on that path.
  if (fading && effect != kEffectFadeOut) PlayFadeAfterChange(effect, duration, oldScreen);
  else if (renderer) renderer->ReleaseSpriteTexture(oldScreen);

  if (sound) sound->EndFade();
  if (control && !game.GetBool(GameHideCursor)) control->SetCursorVisible(true);
  fading_ = false;
  if (control) control->IgnoreNextClick();
}

// Plays the half of the effect that comes after the change. For captures, it grabs the new scene
// from the back buffer and slides or cross-fades from the old capture to it. It always releases
// each capture it was given or made.
void TGScene::PlayFadeAfterChange(int effect, int durationMs, TSpriteTexture* oldScreen) {
  TGraphicsInterface* renderer = GetGraphics();
  if (!renderer) return;
  TGameControl* control = GetGameControl();
  TSoundInterface* sound = RunningSoundEngine();
  const int half = durationMs / 2;
  switch (effect) {
    case kEffectFadeIn: renderer->PlayTransition(kTransitionFadeIn, durationMs, nullptr, nullptr, sound, control); return;
    // Only half the delay, as ChangeScene already played the closing half.
    case kEffectFadeInAndOut:
      renderer->PlayTransition(kTransitionFadeIn, half, nullptr, nullptr, sound, control);
      return;
    case kEffectTunnel:
      renderer->PlayTransition(kTransitionIrisOpening, half, nullptr, nullptr, sound, control);
      return;
    default: break;
  }
  if (!UsesCaptures(effect)) return;
  TSpriteTexture* newScreen = nullptr;
  // A failed capture is released and set to null, so the check below sees it as missing.
  if (!renderer->CaptureScreenTexture(newScreen)) {
    renderer->ReleaseSpriteTexture(newScreen);
    newScreen = nullptr;
  }
  if (!oldScreen || !newScreen) {
    // The change completes without its transition.
    renderer->ReleaseSpriteTexture(oldScreen);
    renderer->ReleaseSpriteTexture(newScreen);
    return;
  }
  // With effect 4, the cross fade is used; with 5 (shift left), kind 5 goes to the renderer as is.
  const int kind = effect == kEffectFadeToNew ? kTransitionCrossFade : effect;  // 5, 6 and unknown keep their number
  renderer->PlayTransition(kind, durationMs, oldScreen, newScreen, sound, control);
}

void TGScene::ShowScene(const TObjectHandle& scene, bool fade) {
  if (scene.IsEmpty()) return;
  // No character is placed. Direction -1 is passed as given.
  ChangeScene(fade, scene, {}, {0, 0}, -1);
  // The scroll character is followed again after the change, as GameScrollCharacter names it.
  if (TGameControl* control = GetGameControl())
    control->FollowScrollCharacter(RunningGameObject().GetLink(GameScrollCharacter));
}

void TGScene::ShowSceneWithCharacter(const TObjectHandle& character, const TObjectHandle& scene, bool fade,
                                     const TPoint& position, int direction) {
  if (scene.IsEmpty()) return;
  // An empty character means the game's current character is the one placed.
  ChangeScene(fade, scene, character.IsEmpty() ? RunningGameObject().GetLink(GameCurrentCharacter) : character,
              position, direction);
}

void TGScene::ShowSceneOfObject(const TObjectHandle& character, const TObjectHandle& object, bool fade,
                                int direction) {
  const TObjectHandle scene = object.GetParent();
  if (scene.IsEmpty()) return;
  // The character faces away from the object's direction: 90 becomes 270, 300 becomes 120.
  if (direction == -1) direction = OppositeDirection(object.GetInt(ObjectDirection));
  ChangeScene(fade, scene, character.IsEmpty() ? RunningGameObject().GetLink(GameCurrentCharacter) : character,
              object.GetPoint(ObjectPosition), direction);
}

// Applies handle_, already set to the new scene: background, light map, brightness, view and
// scroll. It also handles the pause and resume around menu scenes.
void TGScene::SwitchMenu() {
  TGameControl* control = GetGameControl();
  TGraphicsInterface* renderer = GetGraphics();
  TObjectHandle game = RunningGameObject();
  // Taken only from a playable scene, so a change from one menu to another keeps the playable
  // scene's scroll for saving and for going back.
  if (!inMenu_) savedScroll_ = GetScrollPosition();

  background_->Release();
  background_->CopyFrom(handle_.GetSprite(SceneSprite));
  // The light map is loaded after the background, because its scale depends on the background's
  // size.
  background_->EnsureLoaded();
  LoadLightMap();
  const int brightness = handle_.GetInt(SceneBrightness);
  // Out-of-range values are written back to the scene: 130 is stored as 100, so brightness_
  // becomes 1.0.
  const int clamped = std::clamp(brightness, 0, 100);
  if (clamped != brightness) handle_.SetInt(SceneBrightness, clamped, kWriteOnChange);
  brightness_ = static_cast<float>(clamped) / 100.0f;

  int gameWidth = 0, gameHeight = 0;
  if (control) control->GetGameSize(gameWidth, gameHeight);
  SetViewSize(gameWidth, gameHeight);
  const TSize background = GetBackgroundSize();
  SetScrollBounds(handle_.GetRect(SceneScrollableArea), background.width, background.height);
  SetEdgeScrollEnabled(handle_.GetBool(SceneScrollOnEdges));

  const bool menu = handle_.GetBool(SceneIsMenu);
  if (menu && !inMenu_) {
    // A menu opens over the playable scene: everything running there waits.
    MenuPauseStopwatch().Restart();
    TGAction::StopRunningActions();
    TGAnimation::StopRunningAnimations();
    TGText::StopTexts();
    if (control) {
      const TObjectHandle dialog = control->GetDialog();
      // The link is written even when no dialog runs, so an empty link means there is nothing to
      // restart on the way back.
      game.AddLink(GameHiddenDialog, dialog, true);
      if (!dialog.IsEmpty()) control->EndDialog();
    }
    if (game.GetBool(GameKeepCharacterSpritesDuringMenus))
      for (TGCharacter* character : sceneCharacters_)
        if (character->GetKeepCount() <= 0) character->SetKeepCount(kMenuKeepCount);
    // The menu scene is shown at the playable scene's scroll position; the block at the end
    // applies it and resets pendingScroll_.
    pendingScroll_ = savedScroll_;
    inMenu_ = true;
  }
  if (!menu) {
    // Back from a menu (and at the first scene of a game).
    if (inMenu_) {
      TGAction::ContinueStoppedActions();
      TGAnimation::ContinueStoppedAnimations();
      TGText::ContinueStoppedTexts();
      if (control) {
        // The time since the menu opened is measured from the restart done on entering it. It
        // moves every character's timers on by that much, so waits do not expire while paused.
        const int paused = MenuPauseStopwatch().Elapsed();
        for (TGCharacter* character : control->GetCharacters()) character->ShiftTimers(paused);
      }
      if (renderer) renderer->ReleaseScreenPicture(true);
      // The dialog hidden on entering the menu restarts, and its link is cleared so it is not
      // restarted twice.
      const TObjectHandle hidden = game.GetLink(GameHiddenDialog);
      if (!hidden.IsEmpty()) {
        if (control) control->StartDialog(hidden);
        game.ClearLink(GameHiddenDialog, true);
      }
      inMenu_ = false;
    }
    // Each playable scene shown becomes the one a savegame records, including when a menu is left.
    lastPlayableScene_ = handle_;
  }

  // kNoPosition means no scroll is pending, so the view centres on the character; a pending scroll
  // is used once.
  if (pendingScroll_ == kNoPosition) {
    if (control) control->CenterOnCharacter();
  } else {
    SetScrollX(static_cast<float>(pendingScroll_.x));
    SetScrollY(static_cast<float>(pendingScroll_.y));
    pendingScroll_ = kNoPosition;
  }
  TGText::RestartTalkAnimations(handle_);
  if (control) {
    control->LayoutInterfaces(false, nullptr);
    if (menu) {
      // A menu scene sets its own SceneCursor; a playable scene restores the cursor of the active
      // command, if one is set.
      control->SetCursor(handle_.GetLink(SceneCursor).GetObjectId().GetObjectId(), true);
    } else {
      const TObjectHandle command = game.GetLink(GameActiveCommand);
      if (!command.IsEmpty()) control->SetCursor(command.GetObjectId().GetObjectId(), false);
    }
  }
}

// The list is swapped out first, so sceneObjects_ is already empty while the old objects are
// handled. drawList_ holds raw pointers into those objects, so it is emptied before any of them is
// destroyed.
void TGScene::ClearSceneObjects() {
  TInteractionState* interaction = RunningInteraction();
  TObjectOwners objects;
  objects.swap(sceneObjects_);
  drawList_.clear();
  for (auto& object : objects) {
    if (interaction) interaction->ForgetDrawnObject(object.get());
    // Kept objects move to the replaced list, so each has one owner at a
    // time; a count below 1 keeps nothing.
    if (object->GetKeepCount() >= 1)
      replacedObjects_.push_back(std::move(object));
    else
      object.reset();
  }
  // Savegame areas and slots belong to the scene just left; a menu scene rebuilds them in
  // BuildSceneObjects.
  savegameAreas_.clear();
  savegameSlots_.clear();
}

// The links are read before ClearSceneObjects. Each object comes from the replaced list when one
// with the same id was kept, or is made new otherwise. The reverse walk leaves sceneObjects_ in
// the opposite order of the sorted links.
void TGScene::BuildSceneObjects() {
  TObjectList objects;
  handle_.GetLinksSorted(SceneObjects, objects);
  ClearSceneObjects();
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
    const TObjectId id = it->GetObjectId();
    auto kept = std::find_if(replacedObjects_.begin(), replacedObjects_.end(),
                             [&](const auto& object) { return object->GetHandle().GetObjectId() == id; });
    if (kept != replacedObjects_.end()) {
      (*kept)->SetKeepCount(0);
      sceneObjects_.push_back(std::move(*kept));
      replacedObjects_.erase(kept);
    } else {
      sceneObjects_.push_back(std::make_unique<THObject>(*it));
    }
  }
  // Animations are attached again to each object, both reused and new ones.
  for (const auto& object : sceneObjects_) TGAnimation::ReattachAnimations(object.get());

  // The selection and page are reset even for playable scenes, where the savegame lists stay
  // empty.
  selectedSavegame_ = -1;
  firstVisibleSavegame_ = 0;
  if (handle_.GetBool(SceneIsMenu)) {
    TVRect areas;
    handle_.GetVRect(SceneSavegameAreas, areas);
    for (const TRect& area : areas) savegameAreas_.push_back(std::make_unique<TMSavegameArea>(area));
    if (!areas.empty()) {
      // The slots take the size of the first area, and each slot is made once at that size.
      slotSize_ = {areas.front().width, areas.front().height};
      BuildSavegameList();
    }
  }

  // Objects left in the replaced list count down once per build and are dropped at 0. An object
  // kept with count 1 is available only to the build that moved it. With count 2 it also waits
  // through the next build, then goes.
  for (auto it = replacedObjects_.begin(); it != replacedObjects_.end();) {
    (*it)->DecrementKeepCount();
    if ((*it)->GetKeepCount() > 0) {
      ++it;
    } else {
      (*it)->DropAnimations();
      it = replacedObjects_.erase(it);
    }
  }

  // Characters are collected before sorting, because the draw list merges them with the objects.
  CollectCharacters();
  SortObjectsByDrawOrder();
  if (TGameControl* control = GetGameControl()) control->ResetInteraction();
}

void TGScene::CollectCharacters() {
  TGameControl* control = GetGameControl();
  // A copy of the previous scene's characters tells arrivals from characters already shown.
  const std::vector<TGCharacter*> old = sceneCharacters_;
  const bool menu = handle_.GetBool(SceneIsMenu);
  sceneCharacters_.clear();
  if (!control) return;
  const bool keepSpritesDuringMenus = RunningGameObject().GetBool(GameKeepCharacterSpritesDuringMenus);
  for (TGCharacter* character : control->GetCharacters()) {
    const bool wasHere = Contains(old, character);
    // An empty handle_ matches no character, so no character is collected.
    if (character->GetHandle().GetLink(CharacterScene) == handle_ && !handle_.IsEmpty()) {
      character->StartWalkingSound();
      character->ResetRandomTimer();
      character->RebuildScale(GetBackgroundSize().height);
      // Graphics are started only for a character that arrives and was not kept; one kept or
      // already here keeps running as it was.
      if (!wasHere && character->GetKeepCount() <= 0) {
        character->PreloadOutfitAnimations();
        character->RestartStateAnimation();
      }
      // A character in the shown scene does not count down.
      character->SetKeepCount(0);
      sceneCharacters_.push_back(character);
      continue;
    }
    if (character->IsWalkingSoundPlaying()) character->StopWalkingSound();
    bool unload = wasHere;
    if (character->GetKeepCount() > 0) {
      character->DecrementKeepCount();
      if (character->GetKeepCount() <= 0)
        unload = true;
      else
        unload = menu ? false : keepSpritesDuringMenus;
    }
    // A character that leaves the shown scene has its graphics unloaded, unless its keep count is
    // still running.
    if (unload) {
      character->UnloadGraphics();
      character->UnloadOutfitAnimations();
    }
  }
  // Run after the list is complete, for every character now in the scene.
  for (TGCharacter* character : sceneCharacters_) character->StartStandingAnimation();
}

void TGScene::PlaceCharacter(const TObjectHandle& character, const TPoint& position, int direction,
                             const TObjectHandle& scene) {
  TGameControl* control = GetGameControl();
  TGCharacter* placed = control ? control->CharacterOfObject(character) : nullptr;
  if (!placed) return;
  TPoint at = position;
  // Without a position, the character goes to the first object linked in SceneObjects. If there is
  // none, (-1, -1) is passed on.
  if (at == kNoPosition) {
    TObjectList objects;
    scene.GetLinks(SceneObjects, 0, objects);
    if (!objects.empty() && !objects.front().IsNull()) at = objects.front().GetPoint(ObjectPosition);
  }
  placed->PlaceInScene(scene, at, direction);
}

void TGScene::MoveCharacterIntoScene(const TObjectHandle& character, const TObjectHandle& scene,
                                     const TPoint& position, int direction) {
  // This is compared with the character's scene as it was before placing. A character that enters
  // or leaves the shown scene, or moves within it, rebuilds the character list.
  const bool rebuild = scene == handle_ || character.GetLink(CharacterScene) == handle_;
  PlaceCharacter(character, position, direction, scene);
  if (rebuild) CollectCharacters();
  if (TInteractionState* interaction = RunningInteraction()) interaction->DropUsedItem();
}

void TGScene::SetCharacterToObject(const TObjectHandle& character, const TObjectHandle& object, int direction) {
  if (object.IsEmpty()) return;
  TGameControl* control = GetGameControl();
  TGCharacter* runtime = control ? control->CharacterOfObject(character) : nullptr;
  TObjectHandle who = runtime ? runtime->GetHandle() : character;
  const TObjectHandle scene = object.GetParent();
  // Within its own scene, only the position (and any direction other than -1) is written, with
  // notification, and no character rebuild takes place.
  if (scene == who.GetLink(CharacterScene)) {
    who.SetPoint(CharacterPosition, object.GetPoint(ObjectPosition), kWriteNotifyOnChange);
    if (direction != -1) who.SetInt(CharacterDirection, direction, kWriteNotifyOnChange);
    return;
  }
  MoveCharacterIntoScene(who, scene, object.GetPoint(ObjectPosition), direction);
}

void TGScene::SetCharacterPosition(const TObjectHandle& character, const TObjectHandle& scene, const TPoint& point) {
  TGameControl* control = GetGameControl();
  TGCharacter* runtime = control ? control->CharacterOfObject(character) : nullptr;
  TObjectHandle who = runtime ? runtime->GetHandle() : character;
  // An empty scene means the character's current scene.
  if (scene.IsEmpty() || scene == who.GetLink(CharacterScene)) {
    who.SetPoint(CharacterPosition, point, kWriteNotifyOnChange);
    return;
  }
  MoveCharacterIntoScene(who, scene, point, -1);
}

// kind 0 keeps both, 1 only the objects, 2 only the characters.
void TGScene::KeepObjects(int kind, int count) {
  // The objects stay in the scene's list; the next build moves those with
  // a count of 1 or more to the replaced list.
  if (kind == 0 || kind == 1)
    for (const auto& object : sceneObjects_) object->SetKeepCount(count);
  if (kind == 0 || kind == 2)
    for (TGCharacter* character : sceneCharacters_) character->SetKeepCount(count);
}

void TGScene::DeleteReplacedObjects() {
  // Counts go to 0, so the next ClearSceneObjects destroys the current objects instead of keeping
  // them.
  for (const auto& object : sceneObjects_) object->SetKeepCount(0);
  for (auto& kept : replacedObjects_) kept->DropAnimations();
  replacedObjects_.clear();
}

// A scene without a particle container ends any previous system. Otherwise a new one is sized to
// the game size, and its stopwatch restarts so time is counted from the load.
void TGScene::LoadParticleSystem() {
  const TObjectHandle container = handle_.GetLink(SceneParticleSystem);
  if (container.IsEmpty()) {
    particleSystem_.reset();
    return;
  }
  int width = 0, height = 0;
  if (TGameControl* control = GetGameControl()) control->GetGameSize(width, height);
  particleSystem_ = std::make_unique<TGParticleSystem>();
  particleSystem_->Load(container, width, height);
  particleStopwatch_.Restart();
}
