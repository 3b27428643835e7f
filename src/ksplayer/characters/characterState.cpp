// A character's place and belongings: placing it into a scene, the comments
// it speaks when a command finds nothing to do, the items it gives and
// receives, and its state written back before a savegame and read again
// after one.
#include <cstdlib>

#include "baselib/log.h"
#include "baselib/random.h"
#include "datastruct/datagrp.h"
#include "datastruct/kestrovane.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/characters/characterGame.h"
#include "ksplayer/gameControl.h"
#include "kstables/character.h"
#include "kstables/gameXmlNames.h"

using namespace xmlname;

namespace {

// Command buttons that stand for a group of commands.
constexpr int kGroupCommandTypes[] = {5, 6};

// Only buttons of the two group types can match. The command matches when it is one of the
// button's group members.
bool IsGroupOf(const TObjectHandle& groupCommand, const TObjectHandle& command) {
  const int type = groupCommand.GetInt(ButtonType);
  if (type != kGroupCommandTypes[0] && type != kGroupCommandTypes[1]) return false;
  TObjectList members;
  groupCommand.GetLinks(ButtonGroup, 0, members);
  for (const TObjectHandle& member : members)
    if (member == command) return true;
  return false;
}

}  // namespace

// The scene link is written without notification, and the position is clamped by SetPosition
// before it is written back. A direction of -1 keeps the current direction. CharacterState is
// written after StopWalking, so it holds the state the stop leaves.
void TGCharacter::PlaceInScene(const TObjectHandle& scene, const TPoint& position, int direction) {
  handle_.AddLink(CharacterScene, scene, false);
  SetPosition(position);
  handle_.SetPoint(CharacterPosition, {x_, y_}, kWriteOnChange);
  if (direction != -1) {
    // Animation state 0 takes the index for the current CharacterAnimState.
    directionIndex_ = GetAnimationIndex(direction, 0);
    handle_.SetInt(CharacterDirection, direction, kWriteOnChange);
  }
  StopWalking(false);
  handle_.SetInt(CharacterState, state_, kWriteOnChange);
  EndCharacterAnimation(true);
  // The scale table waits for the scene's build.
  hasWayBorder_ = wayFinder_.SetWaySystem(scene.GetLink(SceneCurrentWaySystem));
  // Areas of the old scene are forgotten, so entering actions run for every area at the new
  // position.
  enteredAreas_.clear();
  EnterActionAreasAt(scene);
}

// --- comments ---------------------------------------------------------------

void TGCharacter::SetCommentSet(const TObjectHandle& commentSet) {
  // The default bucket comes first. Entries are grouped by command in first-seen order, for
  // example (look,A), (take,B), (look,C) give [default, look{A,C}, take{B}]. An entry whose
  // command equals the empty handle joins the default bucket.
  commentBuckets_.clear();
  commentBuckets_.push_back(TCommentBucket{});
  TObjectList entries;
  commentSet.GetLinks(CommentSetEntries, 0, entries);
  for (const TObjectHandle& entry : entries) {
    const TObjectHandle command = entry.GetLink(CommentSetEntryCommand);
    const TObjectHandle text = entry.GetLink(CommentSetEntryText);
    bool added = false;
    for (TCommentBucket& bucket : commentBuckets_) {
      if (bucket.command == command) {
        bucket.texts.push_back(text);
        added = true;
        break;
      }
    }
    if (!added) commentBuckets_.push_back(TCommentBucket{command, {text}});
  }
}

void TGCharacter::SayComment(const TObjectHandle& command) {
  if (commentBuckets_.empty()) return;
  const TCommentBucket* chosen = &commentBuckets_.front();
  for (const TCommentBucket& bucket : commentBuckets_) {
    // The first bucket matching the command exactly, or as a member of a group button, wins.
    // Otherwise the default bucket is used.
    if (bucket.command == command || IsGroupOf(bucket.command, command)) {
      chosen = &bucket;
      break;
    }
  }
  if (chosen->texts.empty()) return;
  // For example, with 3 texts and Next() returning 7, the text at index 1 is shown.
  const TObjectHandle text = chosen->texts[static_cast<size_t>(GameRandom().Next()) % chosen->texts.size()];
  TGameControl* control = GetGameControl();
  TKestrovane* project = handle_.GetOwner();
  if (!control || !project) return;
  control->ShowText(text, this, project->GetGameObject().GetInt(GameTextAlignment), {}, {0, 0});
}

// --- items ------------------------------------------------------------------

void TGCharacter::GiveAllItems(const TObjectHandle& target) {
  if (target.IsNull()) return;
  TObjectList items;
  handle_.GetLinks(CharacterItems, 0, items);
  TTCharacter(target).AddItems(items);
  // The items are handed over first, then this character's list is emptied with notification.
  handle_.SetLinks(CharacterItems, {}, true);
}

bool TGCharacter::ReceiveItem(TObjectEvent& event) {
  // A character cannot receive its own used item, and one without interfaces cannot hold it. When
  // there is no acting character, the item moves from an empty handle.
  if (event.actingCharacter == this) return false;
  if (handle_.GetListSize(CharacterInterfaces) == 0) return false;
  const TObjectHandle from = event.actingCharacter ? event.actingCharacter->GetHandle() : TObjectHandle();
  MoveItemBetweenCharacters(from, handle_, event.usedItem);
  return true;
}

bool TGCharacter::MoveItemBetweenCharacters(const TObjectHandle& from, const TObjectHandle& to,
                                            const TObjectHandle& item) {
  if (to.IsNull() || item.IsNull()) return false;
  TTCharacter(from).RemoveItem(item);
  TTCharacter(to).AddItem(item, false);
  return true;
}

// --- savegames --------------------------------------------------------------

void TGCharacter::SaveState() {
  // Only the integer position is written, so a restored character starts from whole pixels.
  handle_.SetInt(CharacterFollowReachDistance, followReachDistance_, kWriteOnChange);
  handle_.SetPoint(CharacterPosition, {x_, y_}, kWriteOnChange);
}

void TGCharacter::SaveVisibility() {
  // Visibility is stored as a truncated percentage, so an alpha of 0.555 is stored as 55.
  handle_.SetInt(CharacterVisibility, static_cast<int>(alpha_ * 100.0f), kWriteOnChange);
}

void TGCharacter::RestoreState() {
  keepCount_ = 0;
  const TObjectHandle outfit = handle_.GetLink(CharacterCurrentOutfit);
  // Keeping the same outfit reattaches the existing animations instead of loading them again.
  if (outfit == currentOutfit_) {
    directionIndex_ = GetAnimationIndex(handle_.GetInt(CharacterDirection), 0);
    TGAnimation::ReattachAnimations(this);
  } else {
    SetOutfit(outfit);
  }
  SetCommentSet(handle_.GetLink(CharacterCurrentCommentSet));
  active_ = handle_.GetBool(CharacterActive);
  SetPosition(handle_.GetPoint(CharacterPosition));
  // The way system and scale table are set before the walk below is resumed, because the path is
  // found in them.
  hasWayBorder_ = wayFinder_.SetWaySystem(handle_.GetLink(CharacterScene).GetLink(SceneCurrentWaySystem));
  wayFinder_.RebuildScaleTable();
  followReachDistance_ = handle_.GetInt(CharacterFollowReachDistance);
  state_ = handle_.GetInt(CharacterState);
  if (state_ != eCharacterUnloaded && state_ != eCharacterStanding && state_ != eCharacterWalking) {
    // A damaged savegame: any other state would count as moving for ever,
    // and an action waiting for the character would never go on.
    LOG_WARN("Character \"%s\" (id: %d) has the unknown state %d in the savegame: it stands.",
             handle_.GetName().CStr(), handle_.GetObjectId().GetObjectId(), state_);
    state_ = eCharacterStanding;
    handle_.SetInt(CharacterState, state_, kWriteOnChange);
  }
  walkingSound_ = handle_.GetPath(CharacterWalkingSound);
  hasWalkingSound_ = !walkingSound_.empty();
  walkingSoundPlaying_ = false;
  // A walk to an object goes on as a walk to its point.
  if (state_ == eCharacterWalking) WalkTo(handle_.GetPoint(CharacterDestination), false);
  alpha_ = static_cast<float>(handle_.GetInt(CharacterVisibility)) / 100.0f;
  fadeStopwatch_.Restart();
  // The fade starts from the saved visibility toward the destination visibility over the saved
  // time, measured from the restarted stopwatch.
  StartFade(handle_.GetInt(CharacterDestVisibility), handle_.GetInt(CharacterTimeToDestVisibility));
  GiveItemsToInterfaces();
  ResetRandomTimer();
}

void TGCharacter::FaceObjectDirection(const TObjectHandle& object) {
  const int direction = object.GetInt(ObjectDirection);
  // A direction of -1 means the object has none. This write notifies, unlike the others here, so
  // reactions to CharacterDirection run.
  if (direction != -1) handle_.SetInt(CharacterDirection, direction, kWriteNotifyOnChange);
}

TObjectHandle TGCharacter::GetClosestWayPoint(const TPoint& point) const { return wayFinder_.GetClosestWayPoint(point); }
