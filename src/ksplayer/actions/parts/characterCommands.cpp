// The character commands: walks (which in a skipped cut-scene put the
// character there at once), waiting for a walk, stopping, direction and
// speed, following, outfits, comment sets, walking sound, font, activity,
// animation index, fades and preloading an absent character's animations.
#include "datastruct/datagrp.h"
#include "datastruct/kestrovane.h"
#include "ksplayer/actions/actionCall.h"
#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/actions/parts/characterSceneCommands.h"
#include "ksplayer/characters/characterGame.h"
#include "ksplayer/gameControl.h"
#include "ksplayer/traceFlags.h"
#include "kstables/character.h"
#include "kstables/gameXmlNames.h"

using namespace xmlname;

namespace {

// The data object of the character of Link (Link itself when no run-time
// character answers).
TObjectHandle CharacterObjectOf(const TObjectHandle& link) {
  if (TGCharacter* character = CharacterOf(link)) return character->GetHandle();
  return link;
}

bool IsMoving(const TObjectHandle& link) {
  const TGCharacter* character = CharacterOf(link);
  return character && character->IsMoving();
}

// Writes the destination (in a skip the position: the character is there at
// once); a waiting walk writes it once and then waits until the character
// stands.
void Walk(TActionCall& call, const TPoint& target, bool wait) {
  TObjectHandle character = CharacterObjectOf(call.Link());
  if (!(wait && call.IsPartStarted())) {
    character.SetPoint(call.IsSkipping() ? CharacterPosition : CharacterDestination, target, kWriteNotifyOnChange);
    if (wait) call.SetPartStarted(true);
  }
  if (!wait) return;
  if (call.IsSkipping() || !IsMoving(call.Link())) {
    call.SetPartStarted(false);
    return;
  }
  call.Wait();
}

void WalkToObject(TActionCall& call) { Walk(call, call.AltLink().GetPoint(ObjectPosition), call.Int() != 0); }

void WalkToPoint(TActionCall& call) { Walk(call, {call.Int(), call.AltInt()}, call.AltInt2() != 0); }

void WalkToObjectAndWait(TActionCall& call) { Walk(call, call.AltLink().GetPoint(ObjectPosition), true); }

void WaitForCharacter(TActionCall& call) {
  if (call.IsSkipping()) return;
  if (IsMoving(call.Link())) call.Wait();
}

void StopWalking(TActionCall& call) {
  if (TGCharacter* character = CharacterOf(call.Link())) character->StopWalking(true);
}

void SetCharacterDirection(TActionCall& call) {
  TObjectHandle character = LinkOrCurrentCharacter(call.Link());
  // A walking character keeps the direction of its walk.
  if (character.GetInt(CharacterState) != eCharacterStanding) return;
  character.SetInt(CharacterDirection, call.Int(), kWriteNotifyOnChange);
}

void SetCharacterSpeed(TActionCall& call) {
  TObjectHandle outfit = LinkOrCurrentCharacter(call.Link()).GetLink(CharacterCurrentOutfit);
  outfit.SetInt(OutfitCharacterSpeed, call.Int(), kWriteNotifyOnChange);
}

void FollowCharacter(TActionCall& call) {
  const TObjectHandle current = LinkOrCurrentCharacter({});
  TObjectHandle follower = call.Int() == 1 ? current : LinkOrCurrentCharacter(call.Link());
  const TObjectHandle followed = call.Int() == 1 ? call.Link() : current;
  follower.SetInt(CharacterFollowReachDistance, call.AltInt(), kWriteNotifyOnChange);
  follower.AddLink(CharacterFollowAction, call.AltLink(), true);
  follower.AddLink(CharacterFollowCharacter, followed, true);
}

void StopFollowing(TActionCall& call) {
  CharacterObjectOf(call.Link()).ClearLink(CharacterFollowCharacter, true);
}

void ChangeOutfit(TActionCall& call) {
  const TObjectHandle outfit = call.Link();
  TObjectHandle character = outfit.GetParent();
  TGameControl* control = GetGameControl();
  TGCharacter* runTime = control ? control->FindCharacter(character) : nullptr;
  // The old outfit's animations may stay loaded for this one change.
  if (runTime && call.Int() != 0) runTime->SetUnloadOnOutfitChange(false);
  character.AddLink(CharacterCurrentOutfit, outfit, true);
  if (runTime) runTime->SetUnloadOnOutfitChange(true);
}

void ChangeCommentSet(TActionCall& call) {
  if (call.Link().IsEmpty()) return;
  LinkOrCurrentCharacter(call.AltLink()).AddLink(CharacterCurrentCommentSet, call.Link(), true);
}

void SetWalkingSound(TActionCall& call) {
  LinkOrCurrentCharacter(call.Link()).SetPath(CharacterWalkingSound, call.Path(), kWriteNotifyOnChange);
}

void SetCharacterFont(TActionCall& call) {
  LinkOrCurrentCharacter(call.AltLink()).AddLink(CharacterFont, call.Link(), true);
}

void SetCharacterActive(TActionCall& call) {
  LinkOrCurrentCharacter(call.Link()).SetBool(CharacterActive, call.Int() != 1, kWriteNotifyOnChange);
}

void SetAnimationIndex(TActionCall& call) {
  LinkOrCurrentCharacter(call.Link()).SetInt(CharacterAnimIndex, call.Int(), kWriteNotifyOnChange);
}

void FadeCharacter(TActionCall& call) {
  TObjectHandle character = LinkOrCurrentCharacter(call.Link());
  const TObjectHandle value = call.AltLink();
  character.SetInt(CharacterTimeToDestVisibility, call.AltInt(), kWriteOnChange);
  character.SetInt(CharacterDestVisibility, value.IsEmpty() ? call.Int() : ReadValue(value), kWriteNotifyOnChange);
}

void PreloadUnloadCharacter(TActionCall& call) {
  TGCharacter* character = CharacterOf(call.Link());
  if (!character) return;
  const TObjectHandle& data = character->GetHandle();
  TKestrovane* project = data.GetOwner();
  const TObjectHandle scene = data.GetLink(CharacterScene);
  if (project && !scene.IsEmpty() && scene == project->GetGameObject().GetLink(GameCurrentScene)) {
    const TObjectHandle action = call.Action().GetDataObject();
    KS_TRACE(kTraceActions,
             "'Preload/Unload character' action part of action '%s' (data id: %d) was not executed because character "
             "'%s' (id: %d) is on current scene.",
             action.GetName().CStr(), action.GetObjectId().GetObjectId(), data.GetName().CStr(),
             data.GetObjectId().GetObjectId());
    return;
  }
  if (call.Int() != 0)
    character->UnloadOutfitAnimations();
  else if (!call.IsSkipping())
    character->PreloadOutfitAnimations();
}

}  // namespace

void RegisterCharacterCommands(TActionCommandGroupRegistrar& group) {
  group.Add(eCmdWalkToObject, &WalkToObject);
  group.Add(eCmdWalkToObjectAlt, &WalkToObject);
  group.Add(eCmdWalkToPoint, &WalkToPoint);
  group.Add(eCmdWalkToPointAlt, &WalkToPoint);
  group.Add(eCmdWalkToObjectAndWait, &WalkToObjectAndWait);
  group.Add(eCmdWaitForCharacter, &WaitForCharacter);
  group.Add(eCmdStopWalking, &StopWalking);
  group.Add(eCmdSetCharacterDirection, &SetCharacterDirection);
  group.Add(eCmdSetCharacterSpeed, &SetCharacterSpeed);
  group.Add(eCmdFollowCharacter, &FollowCharacter);
  group.Add(eCmdStopFollowing, &StopFollowing);
  group.Add(eCmdChangeOutfit, &ChangeOutfit);
  group.Add(eCmdChangeCommentSet, &ChangeCommentSet);
  group.Add(eCmdSetWalkingSound, &SetWalkingSound);
  group.Add(eCmdSetCharacterFont, &SetCharacterFont);
  group.Add(eCmdSetCharacterActive, &SetCharacterActive);
  group.Add(eCmdSetAnimationIndex, &SetAnimationIndex);
  group.Add(eCmdFadeCharacter, &FadeCharacter);
  group.Add(eCmdPreloadUnloadCharacter, &PreloadUnloadCharacter);
}
