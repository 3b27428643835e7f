// Walking: a walk starts (or turns) toward a destination along the way
// finder's path, moves one step a frame by the outfit's speed, the walk
// animation's per-frame steps, the character's size and the frame time,
// turns its walk animation at every leg, acts on a destination object or
// character on arrival, runs the actions of the action areas it enters and
// leaves, and plays its looped walking sound while it walks.
#include <algorithm>
#include <cmath>

#include "datastruct/datagrp.h"
#include "datastruct/kestrovane.h"
#include "datastruct/valuelists.h"
#include "graphicslib/paint_control.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/characters/characterGame.h"
#include "ksplayer/gameControl.h"
#include "ksplayer/runningGame.h"
#include "ksplayer/ways/positionRange.h"
#include "kstables/character.h"
#include "kstables/gameXmlNames.h"
#include "mmedialib/soundInterface.h"

using namespace xmlname;

namespace {

// Longest frame time a step covers, in ms: a long stall does not make the
// character jump.
constexpr float kMaxStepTimeMs = 500.0f;
// Ticks per second of a model walk that names no usable speed.
constexpr int kDefaultModelWalkSpeed = 15;

}  // namespace

void TGCharacter::WalkTo(const TPoint& destination, bool keepDestinationObject) {
  // A destination from a script or a savegame is a position like any other.
  TPoint target = ClampToPositionRange(destination);
  if (target != destination) handle_.SetPoint(CharacterDestination, target, kWriteOnChange);
  if (!keepDestinationObject) handle_.ClearLink(CharacterDestinationObject, false);
  if (!hasWayBorder_) {
    // Without a border the character walks from way point to way point.
    target = TWayFinder::GetWayPointPosition(wayFinder_.GetClosestWayPoint(target));
    handle_.SetPoint(CharacterDestination, target, kWriteOnChange);
  }
  const TPoint position{x_, y_};
  if (position == target) {
    StopWalking(true);
    return;
  }
  const int previousIndex = directionIndex_;
  if (wayFinder_.IsBlocked(position, target)) {
    const TObjectHandle wayPoint = wayFinder_.GetClosestWayPoint(target);
    if (wayPoint.IsNull() || !wayFinder_.FindPath(wayPoint, position, target)) {
      handle_.SetPoint(CharacterDestination, position, kWriteOnChange);
      StopWalking(true);
      return;
    }
    handle_.SetPoint(CharacterDestination, wayFinder_.GetDestination(), kWriteOnChange);
  } else {
    wayFinder_.SetStraightLine(target);
  }
  const int heading = wayFinder_.GetHeading(position);
  directionIndex_ = GetAnimationIndex(heading, 0);
  handle_.SetInt(CharacterDirection, heading, kWriteOnChange);
  walkStepTimer_.Restart();
  if (state_ == eCharacterWalking) {
    if (directionIndex_ != previousIndex) StartWalkAnimation();
    return;
  }
  state_ = eCharacterWalking;
  handle_.SetInt(CharacterState, eCharacterWalking, kWriteOnChange);
  StartWalkAnimation();
  StartWalkingSound();
}

void TGCharacter::StopWalking(bool restart) {
  state_ = eCharacterStanding;
  handle_.SetInt(CharacterState, eCharacterStanding, kWriteOnChange);
  handle_.SetPoint(CharacterDestination, handle_.GetPoint(CharacterPosition), kWriteOnChange);
  handle_.ClearLink(CharacterDestinationObject, false);
  if (handle_.GetInt(CharacterAnimState) == eWalkAnim) EndCharacterAnimation(true);
  StopWalkingSound();
  handle_.ClearLink(CharacterActionCharacter, false);
  if (restart) RestartStateAnimation();
}

bool TGCharacter::IsStandingAt(const TPoint& point) const {
  return state_ == eCharacterUnloaded || (state_ == eCharacterStanding && TPoint{x_, y_} == point);
}

void TGCharacter::UpdateWalking() {
  if (state_ != eCharacterWalking) return;
  float time = std::clamp(static_cast<float>(walkStepTimer_.Elapsed()), 0.0f, kMaxStepTimeMs);
  float speed = static_cast<float>(currentOutfit_.GetInt(OutfitCharacterSpeed));
  if (mainAnimation_) {
    TVFloat steps;
    mainAnimation_->GetAnimationObjectRef().GetVFloat(AnimationWalkSteps, steps);
    const int frame = mainAnimation_->GetCurrentFrame();
    const auto stepOf = [&steps](int index, float& value) {
      if (index >= 0 && static_cast<size_t>(index) < steps.size()) value = steps[static_cast<size_t>(index)];
    };
    if (currentOutfit_.GetBool(OutfitSlideWalkAnimation)) {
      stepOf(frame, speed);
    } else {
      // The character moves once per frame change, by the step of the frame
      // that was shown, over that frame's time.
      if (frame == lastWalkFrame_) return;
      stepOf(lastWalkFrame_, speed);
      if (mainAnimation_->HasModelAnimation()) {
        int ticks = mainAnimation_->GetAnimationObjectRef().GetInt(AnimationModelAnimSpeed);
        if (ticks <= 0) ticks = kDefaultModelWalkSpeed;
        time = 1000.0f / static_cast<float>(ticks);
      } else {
        time = static_cast<float>(lastFramePause_);
      }
      lastFramePause_ = mainAnimation_->GetFramePause();
      lastWalkFrame_ = frame;
    }
  }
  const auto length = static_cast<float>(static_cast<double>(handle_.GetFloat(CharacterSize)) / 100.0 * speed /
                                         1000.0 * time);
  walkStepTimer_.Restart();

  int direction = -1;
  const bool ended = wayFinder_.Step(precise_, direction, length);
  x_ = static_cast<int32_t>(precise_.x);
  y_ = static_cast<int32_t>(precise_.y);
  handle_.SetPoint(CharacterPosition, {x_, y_}, kWriteOnChange);

  if (ended) {
    const TObjectHandle destination = handle_.GetLink(CharacterDestinationObject);
    if (!destination.IsNull()) {
      const int facing = destination.GetInt(ObjectDirection);
      if (facing != -1) handle_.SetInt(CharacterDirection, facing, kWriteNotifyOnChange);
      StopWalking(true);
      ExecuteDestinationOnObject(destination);
      handle_.ClearLink(CharacterDestinationObject, true);
    } else {
      const TObjectHandle actionCharacter = handle_.GetLink(CharacterActionCharacter);
      if (!actionCharacter.IsNull() && actionCharacter.GetPoint(CharacterActionDestPosition) != TPoint{-1, -1}) {
        TGameControl* control = GetGameControl();
        TGCharacter* target = control ? control->FindCharacter(actionCharacter) : nullptr;
        if (target && target->IsNearTo(handle_, false)) ExecuteDestinationOnCharacter(*target);
      }
      StopWalking(true);
    }
  } else if (direction != -1) {
    handle_.SetInt(CharacterDirection, direction, kWriteOnChange);
    StartWalkAnimation();
  }
  UpdateScale();
  UpdateActionAreas();
}

void TGCharacter::FinishWalk() {
  if (state_ == eCharacterWalking) {
    const TPoint end = wayFinder_.GetDestination();
    SetPosition(end);
    handle_.SetPoint(CharacterPosition, end, kWriteOnChange);
  }
  const TObjectHandle destination = handle_.GetLink(CharacterDestinationObject);
  if (!destination.IsNull()) {
    const int facing = destination.GetInt(ObjectDirection);
    if (facing != -1) handle_.SetInt(CharacterDirection, facing, kWriteNotifyOnChange);
    handle_.ClearLink(CharacterDestinationObject, true);
  }
  StopWalking(true);
}

void TGCharacter::SetWaySystem(const TObjectHandle& waySystem, bool rebuildScale) {
  hasWayBorder_ = wayFinder_.SetWaySystem(waySystem);
  if (rebuildScale) RebuildScale();
  if (IsMoving()) StopWalking(true);
}

void TGCharacter::ShiftTimers(int ms) {
  walkStepTimer_.Shift(ms);
  if (walkStepTimer_.Elapsed() < 0) walkStepTimer_.Restart();
  fadeStopwatch_.Shift(ms);
  if (fadeStopwatch_.Elapsed() < 0) fadeStopwatch_.Restart();
}

// --- walking sound ------------------------------------------------------

void TGCharacter::StartWalkingSound() {
  if (state_ != eCharacterWalking || !hasWalkingSound_ || walkingSoundPlaying_ || !IsInShownScene()) return;
  TSoundInterface* sound = RunningSoundEngine();
  if (!sound) return;
  TGameControl* control = GetGameControl();
  int width = 0;
  int height = 0;
  control->GetGameSize(width, height);
  const TPaintControl* scene = control->GetScenePaintControl();
  const int scrollX = scene ? scene->GetScrollPosition().x : 0;
  const int x = std::clamp(x_ - scrollX, 0, std::max(width, 0));
  // A zero width (no game size yet) is the middle.
  const int balance = width > 0 ? static_cast<int>(static_cast<float>(x) / static_cast<float>(width) * 200.0f - 100.0f)
                                : 0;
  const int volume = static_cast<int>(std::clamp(handle_.GetFloat(CharacterSize), 0.0f, 100.0f));
  sound->StartSound(walkingSound_, volume, balance, true, kSoundCharacter, true, 0);
  walkingSoundPlaying_ = true;
}

void TGCharacter::StopWalkingSound() {
  if (!walkingSoundPlaying_) return;
  if (TSoundInterface* sound = RunningSoundEngine()) sound->StopSoundByFile(walkingSound_);
  walkingSoundPlaying_ = false;
}

void TGCharacter::SetWalkingSound(const std::filesystem::path& path) {
  StopWalkingSound();
  walkingSound_ = path;
  hasWalkingSound_ = !path.empty();
  StartWalkingSound();
}
