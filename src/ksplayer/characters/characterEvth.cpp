// The character's reactions to writes of its fields.
#include "ksplayer/characters/characterEvth.h"

#include "datastruct/datagrp.h"
#include "datastruct/kestrovane.h"
#include "datastruct/kestrovaneobject.h"
#include "ksplayer/gameControl.h"
#include "kstables/gameXmlNames.h"

using namespace xmlname;

// Also registers with the current outfit, so writes to the outfit's fields reach OnEvent as well.
THCharacter::THCharacter(const TObjectHandle& character, const TObjectHandle& scene) : TGCharacter(character, scene) {
  handle_.AddEventHandler(this, kEventFieldChanged);
  watchedOutfit_ = handle_.GetLink(CharacterCurrentOutfit);
  watchedOutfit_.AddEventHandler(this, kEventFieldChanged);
}

// Removes both registrations, so neither object calls into the destroyed handler.
THCharacter::~THCharacter() {
  handle_.RemoveEventHandler(this);
  watchedOutfit_.RemoveEventHandler(this);
}

// Dispatches on the written field's id, whether it came from the character or the watched outfit.
// Ids not listed are ignored.
void THCharacter::OnEvent(int, int fieldId, TKestrovaneObject* linked) {
  switch (fieldId) {
    case CharacterWalkingSound:
      SetWalkingSound(handle_.GetPath(CharacterWalkingSound));
      break;
    // The handler moves to the new outfit before SetOutfit, so later writes to the new outfit are
    // seen.
    case CharacterCurrentOutfit: {
      const TObjectHandle outfit = handle_.GetLink(CharacterCurrentOutfit);
      watchedOutfit_.RemoveEventHandler(this);
      watchedOutfit_ = outfit;
      watchedOutfit_.AddEventHandler(this, kEventFieldChanged);
      SetOutfit(outfit);
      break;
    }
    case CharacterCurrentCommentSet:
      SetCommentSet(handle_.GetLink(CharacterCurrentCommentSet));
      break;
    case CharacterScale:
    case CharacterScaleFactor:
      UpdateScale();
      break;
    case CharacterActive:
      SetActive(handle_.GetBool(CharacterActive));
      break;
    case CharacterScene: {
      // The scene's own operations move the character; until they do, the
      // field keeps the scene it stands in.
      const TObjectHandle scene = handle_.GetLink(CharacterScene);
      // Sets the link back to the event's linked object, or clears it when there is none.
      // MoveIntoScene then receives the scene that was just written.
      if (linked)
        handle_.AddLink(CharacterScene, TObjectHandle(linked), false);
      else
        handle_.ClearLink(CharacterScene, false);
      MoveIntoScene(scene);
      break;
    }
    case CharacterFollowCharacter: {
      const TObjectHandle followed = handle_.GetLink(CharacterFollowCharacter);
      // An empty follow target stops the walk. Otherwise the acted-on character is dropped, and
      // the walk goes to the followed character only when both share a scene. The follow timer
      // restarts in both cases, so the next retarget in UpdateFollowing comes at least 1000 ms
      // later.
      if (followed.IsEmpty()) {
        StopWalking(true);
      } else {
        handle_.ClearLink(CharacterActionCharacter, false);
        if (followed.GetLink(CharacterScene) == handle_.GetLink(CharacterScene))
          handle_.SetPoint(CharacterDestination, followed.GetPoint(CharacterPosition), kWriteNotifyOnChange);
      }
      RestartFollowTimer();
      break;
    }
    case CharacterFollowReachDistance:
      SetFollowReachDistance(handle_.GetInt(CharacterFollowReachDistance));
      break;
    case CharacterState:
      if (handle_.GetInt(CharacterState) == eCharacterStanding) StopWalking(true);
      break;
    // SetPosition may clamp the point and write the clamped value back into the field. The scale
    // is recomputed for the new place.
    case CharacterPosition: {
      SetPosition(handle_.GetPoint(CharacterPosition));
      EndStandingAnimation();
      StopWalking(true);
      UpdateScale();
      if (TGameControl* control = GetGameControl()) control->FollowScrollCharacter(handle_);
      break;
    }
    case CharacterDestination:
      WalkTo(handle_.GetPoint(CharacterDestination), false);
      break;
    // A null target is ignored. The destination field is written with kWriteOnChange, and WalkTo
    // is called here with true rather than through the CharacterDestination case.
    case CharacterDestinationObject: {
      const TObjectHandle object = handle_.GetLink(CharacterDestinationObject);
      if (object.IsNull()) break;
      const TPoint destination = object.GetPoint(ObjectPosition);
      handle_.SetPoint(CharacterDestination, destination, kWriteOnChange);
      WalkTo(destination, true);
      break;
    }
    // Mirrors the character's active command into the game object's GameActiveCommand.
    case CharacterActiveCommand:
      if (TKestrovane* project = handle_.GetOwner())
        project->GetGameObject().AddLink(GameActiveCommand, handle_.GetLink(CharacterActiveCommand), true);
      break;
    case CharacterInterfaces:
      OnInterfacesChanged();
      break;
    // A direct visibility write fades in 0 ms, that is at once. A destination visibility fades
    // over CharacterTimeToDestVisibility.
    case CharacterVisibility:
      StartFade(handle_.GetInt(CharacterVisibility), 0);
      break;
    case CharacterDestVisibility:
      StartFade(handle_.GetInt(CharacterDestVisibility), handle_.GetInt(CharacterTimeToDestVisibility));
      break;
    case CharacterDirection:
      OnDirectionChanged(handle_.GetInt(CharacterDirection));
      break;
    // Only the character the game control currently controls hands its items to the interfaces.
    case CharacterItems: {
      TGameControl* control = GetGameControl();
      if (control && control->GetCurrentCharacter() == this) GiveItemsToInterfaces();
      break;
    }
    default:
      break;
  }
}
