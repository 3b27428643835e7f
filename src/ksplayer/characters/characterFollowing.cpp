// Characters going to characters: walking up to a character that a command
// was used on (and acting when near), following another character (a new
// target at most once a second, the follow action when within reach), and
// the nearness test both use.
#include <cstdlib>

#include "datastruct/datagrp.h"
#include "graphicslib/picture.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/characters/characterGame.h"
#include "ksplayer/gameControl.h"
#include "kstables/gameXmlNames.h"

using namespace xmlname;

namespace {

// A follower chooses a new target at most this often, in ms.
constexpr int kFollowRetargetMs = 1000;
// How near a character must come to one that shows no picture.
constexpr int kDefaultReach = 50;

const TPoint kNoActionPosition{-1, -1};

TGCharacter* RunTimeCharacter(const TObjectHandle& character) {
  TGameControl* control = GetGameControl();
  return control ? control->FindCharacter(character) : nullptr;
}

}  // namespace

void TGCharacter::UpdateFollowing() {
  const TObjectHandle actionCharacter = handle_.GetLink(CharacterActionCharacter);
  if (!actionCharacter.IsNull() && actionCharacter.GetPoint(CharacterActionDestPosition) == kNoActionPosition) {
    TGCharacter* target = RunTimeCharacter(actionCharacter);
    if (target && target->IsNearTo(handle_, false)) {
      ExecuteDestinationOnCharacter(*target);
      StopWalking(true);
    }
  }

  const TObjectHandle followed = handle_.GetLink(CharacterFollowCharacter);
  if (followed.IsNull() || !(followed.GetLink(CharacterScene) == handle_.GetLink(CharacterScene))) return;
  if (IsNearTo(followed, true)) {
    StopWalking(true);
    const TObjectHandle action = handle_.GetLink(CharacterFollowAction);
    if (!action.IsNull()) TGAction::AddRunningAction(action);
    followTimer_.Restart();
  } else if (followTimer_.Elapsed() >= kFollowRetargetMs) {
    handle_.SetPoint(CharacterDestination, followed.GetPoint(CharacterPosition), kWriteNotifyOnChange);
    followTimer_.Restart();
  }
}

void TGCharacter::WalkToCharacter(TGCharacter& target, int eventKind) {
  // Following ends first: ending it stops the walker, which forgets the
  // character it acts on; set the other way round the action would be lost.
  handle_.ClearLink(CharacterFollowCharacter, true);
  handle_.AddLink(CharacterActionCharacter, target.GetHandle(), false);
  const TObjectHandle& other = target.GetHandle();
  if (other.GetLink(CharacterScene) == handle_.GetLink(CharacterScene)) {
    TPoint destination = other.GetPoint(CharacterActionDestPosition);
    if (destination == kNoActionPosition) destination = target.GetPosition();
    handle_.SetPoint(CharacterDestination, destination, kWriteNotifyOnChange);
    StoreDestinationCommand(eventKind);
  }
  followTimer_.Restart();
}

bool TGCharacter::IsNearTo(const TObjectHandle& other, bool useFollowDistance) {
  if (other.IsNull() || !(other.GetLink(CharacterScene) == handle_.GetLink(CharacterScene))) return false;
  const TPoint at = other.GetPoint(CharacterPosition);
  const long long distance = std::llabs(static_cast<long long>(y_) - at.y) + std::llabs(static_cast<long long>(x_) - at.x);
  long long reach = 0;
  if (useFollowDistance) {
    const float sizes = handle_.GetFloat(CharacterSize) + other.GetFloat(CharacterSize);
    reach = static_cast<long long>(sizes * static_cast<float>(followReachDistance_) / 200.0f);
  } else {
    const TPoint approach = handle_.GetPoint(CharacterActionDestPosition);
    if (approach != kNoActionPosition) return at == approach;
    const TPictureIO* picture = mainAnimation_ && mainAnimation_->HasCurrentFrame()
                                    ? mainAnimation_->GetCurrentPicture()
                                    : picture_;
    reach = picture ? static_cast<long long>(1.5f * picture->GetScaledWidth()) : kDefaultReach;
  }
  return distance <= reach;
}
