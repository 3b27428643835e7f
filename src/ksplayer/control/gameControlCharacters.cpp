// The game control's run-time characters: made at start-up, one per
// character of the game, stepped every frame, found for the runtime, the
// current one changed, their walking sounds placed in the view.
#include <algorithm>

#include "ksplayer/characters/characterEvth.h"
#include "ksplayer/control/gameControlEvth.h"
#include "ksplayer/interfaces/interfaceGame.h"
#include "ksplayer/scenes/sceneEvth.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "mmedialib/soundInterface.h"

using namespace xmlname;

namespace {

// Walking sounds follow their characters at most this often.
constexpr int kWalkingSoundPeriodMs = 500;
constexpr int kCharacterSoundKind = 3;

}  // namespace

// Each character starts in the parent scene of its start object, facing 270 when the start
// object's direction is -1. The current character comes from GameFirstCharacter and is null when
// that link names no made character.
void THGameControl::CreateCharacters() {
  TObjectList all;
  game_->GetTableObjects(eCharacters, &all, true);
  for (const TObjectHandle& data : all) {
    const TObjectHandle start = data.GetLink(CharacterStartObject);
    const TObjectHandle scene = start.GetParent();
    const int direction = start.GetInt(ObjectDirection);
    auto character = std::make_unique<THCharacter>(data, scene);
    character->Init();
    character->PlaceInScene(scene, start.GetPoint(ObjectPosition), direction == -1 ? 270 : direction);
    characters_.push_back(std::move(character));
  }
  currentCharacter_ = FindCharacter(game_->GetGameObject().GetLink(GameFirstCharacter));
}

// The pointers are owned by characters_ and stay valid only until it is cleared.
std::vector<TGCharacter*> THGameControl::GetCharacters() {
  std::vector<TGCharacter*> list;
  list.reserve(characters_.size());
  for (const auto& character : characters_) list.push_back(character.get());
  return list;
}

// A linear search comparing handles; an empty handle or an unknown one gives null.
TGCharacter* THGameControl::FindCharacter(const TObjectHandle& character) {
  if (character.IsEmpty()) return nullptr;
  for (const auto& candidate : characters_)
    if (candidate->GetHandle() == character) return candidate.get();
  return nullptr;
}

// An empty or unknown handle falls back to the current character, which may itself be null.
TGCharacter* THGameControl::CharacterOfObject(const TObjectHandle& character) {
  TGCharacter* found = FindCharacter(character);
  return found ? found : currentCharacter_;
}

// The scene's objects are searched first, then the characters, then the active interfaces; the
// first match wins.
TManagedObject* THGameControl::FindCharacterAnywhere(const TObjectHandle& object) {
  if (object.IsEmpty()) return nullptr;
  if (scene_)
    if (TManagedObject* drawn = scene_->FindObject(object)) return drawn;
  if (TGCharacter* character = FindCharacter(object)) return character;
  for (TGInterface* interface : GetActiveInterfaces())
    if (TManagedObject* drawn = interface->FindObject(object)) return drawn;
  return nullptr;
}

// Because of the fallback, an unknown handle changes nothing here. The scene entered is the one
// passed, else the current character's scene. A scene equal to GameCurrentScene is not re-entered;
// the interfaces are laid out again and the scroll follows the character instead.
void THGameControl::ChangeCharacter(const TObjectHandle& character, bool fade, const TObjectHandle& scene) {
  if (!game_) return;
  TObjectHandle gameObject = game_->GetGameObject();
  if (!currentCharacter_ || !(currentCharacter_->GetHandle() == character)) {
    TGCharacter* target = CharacterOfObject(character);
    if (target && target != currentCharacter_) {
      if (currentCharacter_) currentCharacter_->ResetRandomTimer();
      currentCharacter_ = target;
      gameObject.AddLink(GameCurrentCharacter, target->GetHandle(), false);
      gameObject.AddLink(GameScrollCharacter, target->GetHandle(), false);
      target->ResetRandomTimer();
      ResetInteraction();
      UpdateInterfaces();
      RestoreActiveCommand();
    }
  }
  const TObjectHandle to = !scene.IsEmpty() || !currentCharacter_
                               ? scene
                               : currentCharacter_->GetHandle().GetLink(CharacterScene);
  if (scene_ && !to.IsEmpty() && !(to == gameObject.GetLink(GameCurrentScene)))
    scene_->EnterScene(to, fade);
  else if (currentCharacter_) {
    LayoutInterfaces(false, nullptr);
    FollowScrollCharacter(currentCharacter_->GetHandle());
  }
  RefreshMouseMove();
}

// FinishWalk is called on every character, walking or not, and each ends up standing.
void THGameControl::SkipCharacters() {
  for (const auto& character : characters_) character->FinishWalk();
}

// With a view width of 800, x = 200 gives 200 / 4 - 100 = -50. The width is held at 1 or more, so
// a zero view size never divides by zero.
void THGameControl::UpdateWalkingSounds() {
  if (walkingSoundStopwatch_.Elapsed() < kWalkingSoundPeriodMs) return;
  walkingSoundStopwatch_.Restart();
  TSoundInterface* sound = GetSoundEngine();
  if (!sound || !scene_) return;
  const int viewWidth = std::max(scene_->GetViewSize().width, 1);
  for (TGCharacter* character : scene_->GetCharacterList()) {
    if (!character->IsWalkingSoundPlaying()) continue;
    const int x = std::clamp(character->GetPosition().x - scene_->GetScrollPosition().x, 0, viewWidth);
    const int volume = std::clamp(character->GetHandle().GetInt(CharacterSize), 0, 100);
    // -100 at the view's left edge, 100 at its right.
    const int balance = static_cast<int>(x / (viewWidth / 200.0) - 100);
    sound->SetSoundPropertiesByFile(character->GetWalkingSound(), volume, balance, kCharacterSoundKind, false, false);
  }
}

// Called twice a frame. Before the animations, only characters in the scene's list run their idle
// update. After them, every character walks and follows, unless the scene is in a menu.
void THGameControl::StepCharacters(bool beforeAnimations) {
  if (beforeAnimations) {
    if (!scene_) return;
    // A copy: an idle animation's action may move a character out.
    const std::vector<TGCharacter*> shown = scene_->GetCharacterList();
    for (TGCharacter* character : shown) character->UpdateIdle();
    return;
  }
  if (scene_ && scene_->IsInMenu()) return;
  for (const auto& character : characters_) {
    character->UpdateWalking();
    character->UpdateFollowing();
  }
}
