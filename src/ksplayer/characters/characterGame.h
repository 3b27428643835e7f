// TGCharacter: the run-time character. It owns the animation set of its
// current outfit (walk, talk and standing animations by direction), picks
// which one plays for its direction and animation state, plays random idle
// animations and the character animations that actions start, walks along
// the paths its way finder finds in the scene's way system, follows other
// characters, enters and leaves the scene's action areas, plays its walking
// sound, sizes itself by the way system's scale, speaks comments, passes
// items on, and keeps the character's state fields (CharacterState,
// CharacterAnimState, CharacterDirection, CharacterPosition, CharacterSize
// ...) in step with what it shows, so a savegame holds them.
//
// The game control owns one per Characters object (created as THCharacter,
// which reacts to writes of the character's fields) and drives it once a
// frame: UpdateIdle for the shown scene's characters, UpdateWalking and
// UpdateFollowing for all. The scene places it and collects it into its
// draw list. Its implementation is spread over one file per job:
// characterGame.cpp (life, drawing, scale), characterAnimations.cpp and
// characterAnimationIndex.cpp (which animation plays), characterWalking.cpp,
// characterFollowing.cpp and characterState.cpp (placing, comments, items,
// savegames).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "baselib/geometry.h"
#include "baselib/stopwatch.h"
#include "datastruct/objecthandle.h"
#include "ksplayer/characters/characterManaged.h"
#include "ksplayer/ways/wayFinder.h"

class TGInterface;
class TSceneActionArea;

// The texts a character may comment a command with; the command is empty for
// the default bucket, which every character's list starts with.
struct TCommentBucket {
  TObjectHandle command;
  TObjectList texts;
};

// Values of CharacterState.
enum TCharacterMoveState : int {
  eCharacterUnloaded = 0,  // only while the outfit animations are unloaded
  eCharacterStanding = 2,
  eCharacterWalking = 3,
};

class TGCharacter : public TMCharacter {
 public:
  // A character standing in the scene (written without notification).
  TGCharacter(const TObjectHandle& character, const TObjectHandle& scene);
  // A character that stays in its CharacterScene.
  explicit TGCharacter(const TObjectHandle& character);
  // Unloads and forgets its outfit animations; the drawn-object part then
  // gives up the main animation.
  ~TGCharacter() override;

  // Once every character exists: the outfit, the comment set, the walking
  // sound and the timers.
  void Init();

  // --- drawn-object operations -------------------------------------------
  // The main animation that ended or was hidden leaves the character on its
  // standing animation (not while a savegame loads).
  void RemoveAnimation(TGAnimation* animation) override;
  bool IsNear(const TObjectHandle& character) override;
  // Turns the other character to face this one.
  void TurnCharacterToward(const TObjectHandle& character) override;
  // The walker walks to this character (and acts on arrival).
  void WalkCurrentCharacterHere(const TObjectHandle& character, int eventKind) override;
  // With the character's size and its tint or the light-map colour.
  void Draw() override;
  void RestoreState() override;
  void SaveState() override;
  void SaveVisibility() override;
  // An item used on this character moves to it.
  bool ReceiveItem(TObjectEvent& event) override;
  TRect GetDrawRect() override;

  // --- which animation plays ---------------------------------------------
  // The index into the animation list of the state (1 walk, 2 talk,
  // 3 standing; 0 the current CharacterAnimState) for the direction; -1 for
  // an empty list. A script hook may choose instead.
  int GetAnimationIndex(int angle, int animationState);
  // Plays the animation as the character's only one; null when nothing
  // started (not in the shown scene unless it is a character animation).
  TGAnimation* PlayCharacterAnimation(const TObjectHandle& animation, int animationState, bool reverse);
  void StartWalkAnimation();
  void StartTalkAnimation();
  virtual void StartStandingAnimation();
  void EndCharacterAnimation(bool restartStanding);
  void EndWalkAnimation();
  void EndTalkAnimation();
  void EndStandingAnimation();
  // The standing or talk animation when standing, the walk animation when
  // walking.
  virtual void RestartStateAnimation();
  bool IsPlayingCharacterAnimation() const;
  TObjectHandle GetCurrentAnimationObject() const;
  void OnDirectionChanged(int angle);
  void SetOutfit(const TObjectHandle& outfit);
  // The action part that changes outfits may keep the old one's animations.
  void SetUnloadOnOutfitChange(bool unload) { unloadOnOutfitChange_ = unload; }
  virtual void PreloadOutfitAnimations();
  virtual void UnloadOutfitAnimations();
  const TObjectHandle& GetCurrentOutfit() const { return currentOutfit_; }
  const TObjectList& GetWalkAnimations() const { return walkAnimations_; }
  const TObjectList& GetTalkAnimations() const { return talkAnimations_; }
  const TObjectList& GetStandingAnimations() const { return standingAnimations_; }
  int GetDirectionIndex() const { return directionIndex_; }
  // The walk direction at the direction index; -1 outside the list.
  int GetWalkDirection() const;
  TSize GetFrameSize() const;

  // Idle: a random animation of the outfit after a random wait.
  virtual void ResetRandomTimer();
  void UpdateIdle();
  void StartRandomAnimation();
  int GetRandomWait() const { return randomWait_; }

  // Size from the way system's scale at the character's y.
  void UpdateScale();
  // The scale table again (the height is not used: the table comes from the
  // way points alone), then the size.
  virtual void RebuildScale(int backgroundHeight = 0);
  // The main animation at the character's place and size.
  void UpdateDrawPosition();
  void UpdateAnimationPlacement();

  // --- walking ------------------------------------------------------------
  void WalkTo(const TPoint& destination, bool keepDestinationObject);
  virtual void StopWalking(bool restart);
  void UpdateWalking();
  void FinishWalk();
  bool IsMoving() const { return state_ != eCharacterUnloaded && state_ != eCharacterStanding; }
  bool IsStandingAt(const TPoint& point) const;
  int GetState() const { return state_; }
  TPointF GetPrecisePosition() const { return precise_; }
  virtual void SetWaySystem(const TObjectHandle& waySystem, bool rebuildScale);
  const TWayFinder& GetWayFinder() const { return wayFinder_; }
  bool HasWayBorder() const { return hasWayBorder_; }
  // After a menu pause of that many ms: the pause does not count.
  virtual void ShiftTimers(int ms);
  virtual void StartWalkingSound();
  virtual void StopWalkingSound();
  void SetWalkingSound(const std::filesystem::path& path);
  const std::filesystem::path& GetWalkingSound() const { return walkingSound_; }
  virtual bool IsWalkingSoundPlaying() { return walkingSoundPlaying_; }
  const std::vector<const TSceneActionArea*>& GetEnteredActionAreas() const { return enteredAreas_; }

  // --- following ----------------------------------------------------------
  void UpdateFollowing();
  void WalkToCharacter(TGCharacter& target, int eventKind);
  bool IsNearTo(const TObjectHandle& other, bool useFollowDistance);
  void SetFollowReachDistance(int distance) { followReachDistance_ = distance; }
  int GetFollowReachDistance() const { return followReachDistance_; }
  void RestartFollowTimer() { followTimer_.Restart(); }

  // --- placing, comments, items, interfaces --------------------------------
  virtual void PlaceInScene(const TObjectHandle& scene, const TPoint& position, int direction);
  void SetCommentSet(const TObjectHandle& commentSet);
  virtual void SayComment(const TObjectHandle& command);
  const std::vector<TCommentBucket>& GetCommentBuckets() const { return commentBuckets_; }
  std::vector<TGInterface*> GetInterfaces() const { return interfaces_; }
  // CharacterInterfaces was written: the interfaces again, and the active
  // command applied again.
  void OnInterfacesChanged();
  // CharacterScene was written: the scene's operations move the character
  // (and the game with it when it is the current character), at the scene's
  // first object or where it stands.
  void MoveIntoScene(const TObjectHandle& scene);
  void GiveAllItems(const TObjectHandle& target);
  static bool MoveItemBetweenCharacters(const TObjectHandle& from, const TObjectHandle& to,
                                        const TObjectHandle& item);
  void FaceObjectDirection(const TObjectHandle& object);
  TObjectHandle GetClosestWayPoint(const TPoint& point) const;

  // The script function of the hook "getCharacterAnimationIndex"; empty for
  // none.
  static void SetAnimationIndexHook(const std::string& name);
  static std::string GetAnimationIndexHook();

 protected:
  // Sets position, integer and precise, held to the position range (the
  // field too, when it held more).
  void SetPosition(const TPoint& position);
  // Hides the main animation, CharacterAnimState 0, the random timer again.
  void ResetAnimationState();
  // Empties the six animation lists (after ResetAnimationState).
  void ClearOutfitAnimations();
  // The area rules after a step: left areas run their leaving actions,
  // entered ones their entering actions.
  void UpdateActionAreas();
  // Enters every area of the scene that concerns the character and holds
  // its position (placing into a scene).
  void EnterActionAreasAt(const TObjectHandle& scene);
  // Gives every interface of the character its items.
  void GiveItemsToInterfaces();
  // What the interaction state stored for the arrival: the destination
  // command on the object or character reached, and storing it when the
  // walk starts.
  void ExecuteDestinationOnObject(const TObjectHandle& object);
  void ExecuteDestinationOnCharacter(TGCharacter& target);
  void StoreDestinationCommand(int eventKind);
  // The shown scene's light-map colour at a scene point.
  int LightColourAt(const TPoint& point) const;
  bool IsInShownScene() const;
  // One warning per walk animation that can never move its character.
  void WarnIfWalkNeverMoves(const TObjectHandle& animation);

  std::vector<TGInterface*> interfaces_;  // not owned
  TPointF precise_;
  int state_ = eCharacterStanding;
  int directionIndex_ = -1;
  std::vector<int> walkDirections_;
  TStopwatch walkStepTimer_;
  std::filesystem::path walkingSound_;
  bool hasWalkingSound_ = false;
  bool walkingSoundPlaying_ = false;
  TWayFinder wayFinder_;
  TObjectHandle currentOutfit_;
  int lastWalkFrame_ = 0;
  int lastFramePause_ = 0;
  bool unloadOnOutfitChange_ = true;
  TObjectList walkAnimations_;
  TObjectList talkAnimations_;
  std::vector<int> talkDirections_;
  TObjectList standingAnimations_;
  std::vector<int> standingDirections_;
  TStopwatch randomTimer_;
  int randomWait_ = 0;
  TStopwatch followTimer_;
  int followReachDistance_ = -1;
  std::vector<TCommentBucket> commentBuckets_;
  bool hasWayBorder_ = false;
  std::vector<const TSceneActionArea*> enteredAreas_;  // not owned
  std::vector<TObjectId> warnedWalkAnimations_;
};
