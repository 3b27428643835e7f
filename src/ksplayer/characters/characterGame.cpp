// The run-time character's life, its drawn-object slots, drawing with its
// size and tint, and its size from the way system's scale.
#include "ksplayer/characters/characterGame.h"

#include <cstdint>

#include "datastruct/datagrp.h"
#include "datastruct/kestrovane.h"
#include "graphicslib/picture.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/gameControl.h"
#include "ksplayer/ways/polygons.h"
#include "ksplayer/ways/positionRange.h"
#include "kstables/gameXmlNames.h"
#include "modellib/modelAnimation.h"

using namespace xmlname;

namespace {

// CharacterTint below this (as an unsigned number) is a colour; anything
// else (-1 above all) asks for the light map's colour.
constexpr uint32_t kNoTintLimit = 16777216u;

}  // namespace

// Links the character to its scene after the common setup.
TGCharacter::TGCharacter(const TObjectHandle& character, const TObjectHandle& scene) : TGCharacter(character) {
  handle_.AddLink(CharacterScene, scene, false);
}

// Every run-time character starts as standing with animation state 0.
TGCharacter::TGCharacter(const TObjectHandle& character) : TMCharacter(character) {
  handle_.SetInt(CharacterState, eCharacterStanding, kWriteOnChange);
  handle_.SetInt(CharacterAnimState, 0, kWriteOnChange);
}

// Unloads before clearing, since unloading walks the outfit lists that clearing empties.
TGCharacter::~TGCharacter() {
  UnloadOutfitAnimations();
  ClearOutfitAnimations();
  commentBuckets_.clear();
}

// The outfit is set before ResetRandomTimer, so the idle wait uses the new outfit's bounds.
void TGCharacter::Init() {
  SetOutfit(handle_.GetLink(CharacterCurrentOutfit));
  SetCommentSet(handle_.GetLink(CharacterCurrentCommentSet));
  walkingSound_ = handle_.GetPath(CharacterWalkingSound);
  hasWalkingSound_ = !walkingSound_.empty();
  walkingSoundPlaying_ = false;
  ResetRandomTimer();
  walkStepTimer_.Restart();
}

// precise_ restarts from the clamped point, so movement that builds on it begins where the
// character really stands.
void TGCharacter::SetPosition(const TPoint& position) {
  const TPoint held = ClampToPositionRange(position);
  x_ = held.x;
  y_ = held.y;
  precise_ = TPointF{static_cast<float>(held.x), static_cast<float>(held.y)};
  // The field says where the character is, for everyone who reads it.
  if (held != position) handle_.SetPoint(CharacterPosition, held, kWriteOnChange);
}

// False without an owning project, without a current scene, or when the character is linked to
// another scene.
bool TGCharacter::IsInShownScene() const {
  TKestrovane* project = handle_.GetOwner();
  if (!project) return false;
  const TObjectHandle shown = project->GetGameObject().GetLink(GameCurrentScene);
  return !shown.IsEmpty() && handle_.GetLink(CharacterScene) == shown;
}

// The main animation ending outside savegame loading clears mainAnimation_ and ends the animation
// state, restarting the standing animation. Other animations, and all animations during loading,
// go to the base removal.
void TGCharacter::RemoveAnimation(TGAnimation* animation) {
  TGameControl* control = GetGameControl();
  const bool loading = control && control->IsLoadingSavegame();
  if (!loading && animation && mainAnimation_ && animation->GetActiveObject() == mainAnimation_->GetActiveObject()) {
    mainAnimation_ = nullptr;
    EndCharacterAnimation(true);
    return;
  }
  TManagedObject::RemoveAnimation(animation);
}

bool TGCharacter::IsNear(const TObjectHandle& character) { return IsNearTo(character, false); }

// Turns the other character toward this one, using the vector from its position to this
// character's. The write notifies, so that character's direction handler runs.
void TGCharacter::TurnCharacterToward(const TObjectHandle& character) {
  if (character.IsNull() || character == handle_) return;
  const TPoint other = character.GetPoint(CharacterPosition);
  TObjectHandle turned = character;
  turned.SetInt(CharacterDirection,
                GetDirectionAngle(static_cast<float>(x_ - other.x), static_cast<float>(y_ - other.y)),
                kWriteNotifyOnChange);
}

// Makes the run-time character for the given handle walk up to this character. Nothing happens
// when there is no game control or no such character.
void TGCharacter::WalkCurrentCharacterHere(const TObjectHandle& character, int eventKind) {
  TGameControl* control = GetGameControl();
  TGCharacter* walker = control ? control->FindCharacter(character) : nullptr;
  if (walker) walker->WalkToCharacter(*this, eventKind);
}

void TGCharacter::Draw() {
  // A character shows only animations.
  picture_ = nullptr;
  if (ShowsDrawableAnimation()) mainAnimation_->SetPositionAndSize({x_, y_}, handle_.GetFloat(CharacterSize));
  const int tint = handle_.GetInt(CharacterTint);
  // Negative tints become large unsigned numbers, so -1 gives 4294967295, which is at least the
  // limit, and picks the light map's colour.
  tint_ = static_cast<uint32_t>(tint) < kNoTintLimit ? tint : LightColourAt({x_, y_});
  TManagedObject::Draw();
}

// Uses the last drawn rect of the main animation's current picture, mapped to the screen for a
// model animation. It falls back to picture_, and otherwise returns an empty rect.
TRect TGCharacter::GetDrawRect() {
  if (mainAnimation_) {
    if (TPictureIO* picture = mainAnimation_->GetCurrentPicture()) {
      const TRect drawn = picture->GetLastDrawRect();
      if (TModelAnimation* model = mainAnimation_->GetModelAnimation()) return model->GetScreenRect(drawn);
      return drawn;
    }
  }
  if (picture_) return picture_->GetLastDrawRect();
  return {};
}

// Size is 100 without scaling. With scaling, it is the way finder's scale at the position times
// the factor over 100; for example, scale 80 with factor 50 gives 40.
void TGCharacter::UpdateScale() {
  float size = 100.0f;
  if (handle_.GetBool(CharacterScale)) {
    size = wayFinder_.GetScaleAt({x_, y_});
    const int factor = handle_.GetInt(CharacterScaleFactor);
    if (factor != 100) size = size * static_cast<float>(factor) / 100.0f;
  }
  handle_.SetFloat(CharacterSize, size, kWriteOnChange);
}

// The background height is not used: the way finder rebuilds its own table.
void TGCharacter::RebuildScale(int) {
  wayFinder_.RebuildScaleTable();
  UpdateScale();
}

// Makes the scene's paint control current before placing the animation.
void TGCharacter::UpdateDrawPosition() {
  if (!IsInShownScene()) return;
  TGameControl* control = GetGameControl();
  if (TPaintControl* scene = control ? control->GetScenePaintControl() : nullptr) scene->SetCurrent();
  UpdateAnimationPlacement();
}

void TGCharacter::UpdateAnimationPlacement() {
  picture_ = nullptr;
  if (ShowsDrawableAnimation()) mainAnimation_->SetPositionAndSize({x_, y_}, handle_.GetFloat(CharacterSize));
}

// The current animation frame wins over picture_. With neither, the size is empty.
TSize TGCharacter::GetFrameSize() const {
  const TPictureIO* picture = nullptr;
  if (mainAnimation_ && mainAnimation_->HasCurrentFrame())
    picture = mainAnimation_->GetCurrentPicture();
  else
    picture = picture_;
  if (!picture) return {};
  return {static_cast<int32_t>(picture->GetScaledWidth()), static_cast<int32_t>(picture->GetScaledHeight())};
}
