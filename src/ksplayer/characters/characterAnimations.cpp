// The animations a character shows: its outfit's walk, talk and standing
// animations by direction, character animations started by actions, random
// idle animations after a random wait, and the outfit change that loads a
// new animation set. A character shows at most one animation at a time, its
// main animation; CharacterAnimState says which kind it is.
#include <algorithm>
#include <cstdint>

#include "baselib/log.h"
#include "baselib/random.h"
#include "datastruct/datagrp.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/characters/characterGame.h"
#include "ksplayer/gameControl.h"
#include "kstables/character.h"
#include "kstables/gameXmlNames.h"

using namespace xmlname;

namespace {

// Idle waits when the outfit names none, in ms.
constexpr int kDefaultRandomMinTime = 10000;
// Together with the minimum, this gives a default wait between 10 and 30 seconds.
constexpr int kDefaultRandomMaxTime = 30000;

// Checks an index from GetAnimationIndex, which returns -1 for an empty direction list, against
// the animation list it indexes.
bool IsValidIndex(int index, const TObjectList& list) {
  return index >= 0 && static_cast<size_t>(index) < list.size();
}

// With no game control, the character counts as not talking.
bool IsTalking(const TObjectHandle& character) {
  TGameControl* control = GetGameControl();
  return control && control->IsCharacterTalking(character);
}

}  // namespace

// Hides the shown animation, marks eNoAnim and restarts the idle timer. Ending any animation
// therefore postpones the next random one.
void TGCharacter::ResetAnimationState() {
  HideMainAnimation();
  handle_.SetInt(CharacterAnimState, eNoAnim, kWriteOnChange);
  randomTimer_.Restart();
}

// Outside the shown scene, only eCharacterAnim plays; any other kind returns nullptr. A running
// animation is reset first. The animation object takes the character's position before it starts.
// CharacterAnimState is written only when the start succeeds, so a failed start leaves eNoAnim
// from the reset.
TGAnimation* TGCharacter::PlayCharacterAnimation(const TObjectHandle& animation, int animationState, bool reverse) {
  if (!IsInShownScene() && animationState != eCharacterAnim) return nullptr;
  if (handle_.GetInt(CharacterAnimState) != eNoAnim) ResetAnimationState();
  HideMainAnimation();
  TObjectHandle played = animation;
  played.SetPoint(AnimationPosition, {x_, y_}, kWriteNotifyOnChange);
  TGAnimation* started = TGAnimation::StartAnimation(animation, this, reverse, handle_.GetFloat(CharacterSize));
  if (started) AddAnimation(started);
  UpdateDrawPosition();
  // In any state but standing or walking, the walk is stopped without restarting the standing
  // animation.
  if (state_ != eCharacterStanding && state_ != eCharacterWalking) StopWalking(false);
  if (started) handle_.SetInt(CharacterAnimState, animationState, kWriteOnChange);
  return started;
}

// Returns early when the chosen walk is already the main animation, so repeated calls during a
// walk do not restart it from its first frame. The frame bookkeeping is reset for the new
// animation.
void TGCharacter::StartWalkAnimation() {
  const int index = GetAnimationIndex(handle_.GetInt(CharacterDirection), eWalkAnim);
  if (!IsValidIndex(index, walkAnimations_)) return;
  const TObjectHandle& walk = walkAnimations_[static_cast<size_t>(index)];
  if (mainAnimation_ && mainAnimation_->GetAnimationObjectRef() == walk) return;
  EndCharacterAnimation(false);
  PlayCharacterAnimation(walk, eWalkAnim, false);
  lastWalkFrame_ = 0;
  lastFramePause_ = mainAnimation_ ? mainAnimation_->GetFramePause() : 0;
  WarnIfWalkNeverMoves(walk);
}

// Warns once per animation id. warnedWalkAnimations_ is never cleared here, so the warning also
// stays silent for later outfit loads.
void TGCharacter::WarnIfWalkNeverMoves(const TObjectHandle& animation) {
  // A walk that moves only when its frame changes never moves with one frame:
  // such a character never arrives. The game's data decides; we say so once.
  if (currentOutfit_.GetBool(OutfitSlideWalkAnimation) || animation.GetListSize(AnimationSprites) != 1) return;
  const TObjectId id = animation.GetObjectId();
  if (std::find(warnedWalkAnimations_.begin(), warnedWalkAnimations_.end(), id) != warnedWalkAnimations_.end())
    return;
  warnedWalkAnimations_.push_back(id);
  LOG_WARN("Walk animation \"%s\" (id: %d) of character \"%s\" has one frame and does not slide: the character "
           "does not move with it.",
           animation.GetName().CStr(), id.GetObjectId(), handle_.GetName().CStr());
}

void TGCharacter::StartTalkAnimation() {
  // Returns while already talking, so repeated calls do not restart the talk animation.
  if (handle_.GetInt(CharacterAnimState) == eTalkAnim) return;
  const int index = GetAnimationIndex(handle_.GetInt(CharacterDirection), eTalkAnim);
  if (IsValidIndex(index, talkAnimations_))
    PlayCharacterAnimation(talkAnimations_[static_cast<size_t>(index)], eTalkAnim, false);
}

// Plays only for a standing character in the shown scene that is not already in its standing
// animation.
void TGCharacter::StartStandingAnimation() {
  if (handle_.GetInt(CharacterAnimState) == eStandingAnim || state_ != eCharacterStanding || !IsInShownScene())
    return;
  const int index = GetAnimationIndex(handle_.GetInt(CharacterDirection), eStandingAnim);
  if (IsValidIndex(index, standingAnimations_))
    PlayCharacterAnimation(standingAnimations_[static_cast<size_t>(index)], eStandingAnim, false);
}

// With restartStanding, a standing character goes back to its standing animation. This is skipped
// when the ended animation was that standing animation.
void TGCharacter::EndCharacterAnimation(bool restartStanding) {
  const int previous = handle_.GetInt(CharacterAnimState);
  ResetAnimationState();
  if (restartStanding && previous != eStandingAnim && state_ == eCharacterStanding) StartStandingAnimation();
}

void TGCharacter::EndWalkAnimation() {
  if (handle_.GetInt(CharacterAnimState) == eWalkAnim) EndCharacterAnimation(true);
}

void TGCharacter::EndTalkAnimation() {
  if (handle_.GetInt(CharacterAnimState) == eTalkAnim) EndCharacterAnimation(true);
}

void TGCharacter::EndStandingAnimation() {
  if (handle_.GetInt(CharacterAnimState) == eStandingAnim) EndCharacterAnimation(true);
}

// Standing characters show the talk animation while the game control reports them talking,
// otherwise the standing one. Walking characters restart the walk. Any other state shows nothing.
void TGCharacter::RestartStateAnimation() {
  if (state_ == eCharacterStanding) {
    if (IsTalking(handle_))
      StartTalkAnimation();
    else
      StartStandingAnimation();
  } else if (state_ == eCharacterWalking) {
    StartWalkAnimation();
  }
}

bool TGCharacter::IsPlayingCharacterAnimation() const {
  return handle_.GetInt(CharacterAnimState) == eCharacterAnim;
}

TObjectHandle TGCharacter::GetCurrentAnimationObject() const {
  return mainAnimation_ ? mainAnimation_->GetAnimationObject() : TObjectHandle();
}

// Returns the direction in degrees that directionIndex_ selects in walkDirections_, or -1 when the
// index lies outside that list.
int TGCharacter::GetWalkDirection() const {
  if (directionIndex_ < 0 || static_cast<size_t>(directionIndex_) >= walkDirections_.size()) return -1;
  return walkDirections_[static_cast<size_t>(directionIndex_)];
}

// With 0, GetAnimationIndex uses the current CharacterAnimState to choose the list. An unchanged
// index means the same animation still fits the new angle, so nothing is redone.
void TGCharacter::OnDirectionChanged(int angle) {
  const int index = GetAnimationIndex(angle, 0);
  if (index == directionIndex_) return;
  directionIndex_ = index;
  switch (handle_.GetInt(CharacterAnimState)) {
    case eRandomAnim:
      EndCharacterAnimation(true);
      break;
    case eWalkAnim:
      // A direction written from outside ends the walk.
      StopWalking(true);
      break;
    case eTalkAnim:
      EndCharacterAnimation(false);
      StartTalkAnimation();
      break;
    case eStandingAnim:
      EndCharacterAnimation(false);
      StartStandingAnimation();
      break;
    default:
      break;
  }
}

// Setting the same outfit again does nothing. Unloading happens before currentOutfit_ changes
// because UnloadOutfitAnimations walks the current lists.
void TGCharacter::SetOutfit(const TObjectHandle& outfit) {
  if (outfit == currentOutfit_) return;
  ResetAnimationState();
  if (unloadOnOutfitChange_) UnloadOutfitAnimations();
  currentOutfit_ = outfit;
  ClearOutfitAnimations();

  // Keeps each direction at the same position as its animation. GetAnimationIndex returns a
  // position in the direction list and uses it directly as an index into the animation list.
  const auto load = [&](int field, TObjectList& animations, std::vector<int>& directions) {
    TObjectList sorted;
    outfit.GetLinksSorted(field, sorted);
    for (TObjectHandle& animation : sorted) {
      directions.push_back(animation.GetInt(AnimationDirection));
      animations.push_back(animation);
      // Outfit animations loop for ever and move with the character.
      animation.SetBool(AnimationMove, true, kWriteNotifyOnChange);
      animation.SetInt(AnimationNumberOfLoops, 0, kWriteNotifyOnChange);
    }
  };
  load(OutfitTalkAnimations, talkAnimations_, talkDirections_);
  load(OutfitStandingAnimations, standingAnimations_, standingDirections_);
  load(OutfitWalkAnimations, walkAnimations_, walkDirections_);

  // The new animations are loaded and shown only in the shown scene. directionIndex_ is recomputed
  // in every case, because the old index pointed into the old lists.
  const bool shown = IsInShownScene();
  if (shown) PreloadOutfitAnimations();
  directionIndex_ = GetAnimationIndex(handle_.GetInt(CharacterDirection), 0);
  if (shown) RestartStateAnimation();
}

// picture_ is cleared as well, so no picture from the old outfit remains drawable.
void TGCharacter::ClearOutfitAnimations() {
  ResetAnimationState();
  walkAnimations_.clear();
  walkDirections_.clear();
  talkAnimations_.clear();
  talkDirections_.clear();
  standingAnimations_.clear();
  standingDirections_.clear();
  picture_ = nullptr;
}

void TGCharacter::PreloadOutfitAnimations() {
  for (const TObjectList* list : {&walkAnimations_, &talkAnimations_, &standingAnimations_})
    for (const TObjectHandle& animation : *list) TGAnimation::PreloadAnimation(animation);
}

void TGCharacter::UnloadOutfitAnimations() {
  // Held at 0 meanwhile: a shown animation that goes must not start the
  // standing animation again.
  const int state = state_;
  state_ = eCharacterUnloaded;
  for (const TObjectList* list : {&walkAnimations_, &talkAnimations_, &standingAnimations_})
    for (const TObjectHandle& animation : *list) TGAnimation::UnloadAnimation(animation);
  state_ = state;
}

// --- idle -------------------------------------------------------------------

void TGCharacter::ResetRandomTimer() {
  // Outfit values below 1 fall back to the defaults. For example, with min 10000 and max 30000 the
  // wait is 10000 plus a remainder in 0..19999.
  int maxTime = currentOutfit_.GetInt(OutfitRandomMaxTime);
  if (maxTime < 1) maxTime = kDefaultRandomMaxTime;
  int minTime = currentOutfit_.GetInt(OutfitRandomMinTime);
  if (minTime < 1) minTime = kDefaultRandomMinTime;
  // Equal bounds would give a span of 0 and a modulo by zero. One more gives a span of 1, so the
  // wait is exactly the minimum.
  if (maxTime == minTime) ++maxTime;
  // In 64 bits: a maximum below the minimum gives a negative span, whose
  // remainder keeps the random value's sign (never negative).
  const int64_t span = int64_t{maxTime} - minTime;
  randomWait_ = static_cast<int>(minTime + GameRandom().Next() % span);
  randomTimer_.Restart();
}

// A running random animation returns here untouched; when it ends, ResetAnimationState restarts
// the timer. Otherwise the timer is held at zero while walking, while text or a dialog shows, and
// during any animation except standing. Only idle standing time therefore counts.
void TGCharacter::UpdateIdle() {
  const int animState = handle_.GetInt(CharacterAnimState);
  if (animState == eRandomAnim) return;
  TGameControl* control = GetGameControl();
  const bool textOrDialog = control && !control->NoTextOrDialog();
  if (state_ == eCharacterWalking || textOrDialog || (animState != eNoAnim && animState != eStandingAnim))
    randomTimer_.Restart();
  // Once the wait has passed, a random animation starts and a new wait is drawn, even when no
  // candidate animation played.
  if (randomTimer_.Elapsed() > randomWait_) {
    StartRandomAnimation();
    ResetRandomTimer();
  }
}

// Candidates are animations with direction -1, which fit any direction, and those matching the
// current walk direction. For example, with walk direction 90, animations at 90, 270 and -1 give
// two candidates.
void TGCharacter::StartRandomAnimation() {
  TObjectList animations;
  currentOutfit_.GetLinksSorted(OutfitRandomAnimations, animations);
  const int walkDirection = GetWalkDirection();
  TObjectList candidates;
  for (const TObjectHandle& animation : animations) {
    const int direction = animation.GetInt(AnimationDirection);
    if (direction == -1 || direction == walkDirection) candidates.push_back(animation);
  }
  if (candidates.empty()) return;
  const size_t pick = static_cast<size_t>(GameRandom().Next()) % candidates.size();
  PlayCharacterAnimation(candidates[pick], eRandomAnim, false);
}
