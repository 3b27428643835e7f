// TGAnimation: a running animation. The frame engine plus the objects that
// show it (its owners), the per-frame events of its AnimationFrames objects
// (a sound, an action) and the process-wide list of running animations,
// which owns every animation that plays, is preloaded, has ended but is
// kept (preloaded), or is suspended by a menu. Characters, scene objects,
// buttons, the cursor, action parts and scripts start, show, hide, preload
// and unload animations only through the list operations here; the game
// control steps the list once per frame, suspends it around menus and saves
// and restores it with savegames.
//
// Callbacks (script events, owners told of a removal) may start, hide or
// unload animations, this one included: the list operations walk snapshots
// and check that an entry is still listed after every callback.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "baselib/geometry.h"
#include "datastruct/objecthandle.h"
#include "kscommon/canimation.h"

class TAnimationOwner;
class TManagedObject;

class TGAnimation : public TCAnimation {
 public:
  TGAnimation(const TObjectHandle& active, const TObjectHandle& animation);
  // Tells every owner; its frames cancel their pending preloads as they go.
  ~TGAnimation() override;

  // Also raises the script event animationStarted.
  void Start(bool reverse, float size) override;
  // The last loop of a plain (not preloaded, not randomly looping) animation.
  bool IsInLastLoop() override;
  // Plays the frame's sounds and starts its actions.
  void OnFrameChanged() override;

  // Draws the current frame (or renders the model) at the animation's place;
  // tint -1 is none, direction -1 an owner without one.
  void Draw(float alpha, int tint = -1, int direction = -1);
  void AddOwner(TAnimationOwner* owner);
  // Erases the first occurrence of the owner (an owner going away).
  void RemoveOwner(TAnimationOwner* owner);
  const std::vector<TAnimationOwner*>& GetOwners() const { return owners_; }
  // Parallax of every frame picture, in percent.
  void SetScrollFactor(int percentX, int percentY);
  void SetStartedByUser(bool startedByUser);
  bool IsPreloaded() const;
  bool IsActive() const;
  // The parent of the Animations object; for an outfit's animation the
  // outfit's parent (the character).
  const TObjectHandle& GetOwningObject() const { return owningObject_; }
  // Ends a menu pause: the pause does not count for the frame timer.
  void ContinueStoppedAnimation();
  // Before a save: whether this entry is saved, and its frame time.
  void PrepareForSave();
  // After a load: the timer, the current picture and the frames again.
  void RestoreAfterLoad();
  // The lines of the debug console's dump of this entry.
  void DumpAnimation(std::vector<std::string>& lines);
  // Bytes of texture memory its frame pictures take.
  int64_t GetSpriteMemory() const;
  // Unique for the run: tells this entry from a later one at its address.
  uint64_t GetSerial() const { return serial_; }

  // The list. Starts (or shows) the animation for an owner; null when it
  // has no frames, or ended in this frame and waits for removal.
  static TGAnimation* StartAnimation(const TObjectHandle& animation, TAnimationOwner* owner, bool reverse,
                                     float size);
  // An inactive entry whose pictures are queued for loading.
  static void PreloadAnimation(const TObjectHandle& animation);
  // Hides the animation whatever its owners.
  static void HideAnimation(const TObjectHandle& animation);
  // Drops one owner; hides when none is left.
  static void HideAnimation(TGAnimation* animation, TAnimationOwner* owner);
  // Deletes a preloaded entry.
  static void UnloadAnimation(const TObjectHandle& animation);
  // One frame: steps every playing entry, then removes the ended ones.
  static void UpdateRunningAnimations();
  static void DeleteAllRunningAnimations();
  // Around menu scenes.
  static void StopRunningAnimations();
  static void ContinueStoppedAnimations();
  // Savegames.
  static void PrepareRunningAnimationsForSave();
  static void LoadAnimations();
  // Gives a new owner the playing animations of its data object.
  static void ReattachAnimations(TManagedObject* owner);
  // An owner going away leaves every animation's owners, also those it was
  // given without taking them itself (every owner's destructor calls it).
  static void ForgetOwner(TAnimationOwner* owner);
  // AnimationActive of the animation's entry; false without one.
  static bool IsAnimationRunning(const TObjectHandle& animation);

  // Names of the script functions of the events animationStarted and
  // animationStopped; empty turns an event off.
  static std::string GetStartedHandler();
  static void SetStartedHandler(const std::string& name);
  static std::string GetStoppedHandler();
  static void SetStoppedHandler(const std::string& name);

  // Inspection for the debug console.
  static int GetRunningAnimationCount();
  // The entries in list order.
  static std::vector<TGAnimation*> GetRunningAnimations();
  // The active objects of every entry, in list order.
  static void ListRunningAnimations(TObjectList& out);
  static TGAnimation* FindRunningAnimationByObject(const TObjectHandle& animation);
  // The active object of the first entry whose Animations object has this
  // 24-bit id (any table).
  static TObjectHandle FindRunningAnimationById(int animationId);
  // The active object of the first entry whose active object has this id.
  static TObjectHandle FindRunningAnimationByActiveId(int activeId);
  // The active object of the first entry whose active object has this name.
  static TObjectHandle FindRunningAnimationByName(const std::string& name);
  static int64_t GetTotalSpriteMemory();
  static void DumpRunningAnimations(std::vector<std::string>& lines, bool preloadedOnly);
  // Draws the n-th entry's frame in a 256 x 256 box at point (then moved
  // down by 256) and appends its dump.
  static void DrawDebugFrames(int n, TPoint& point, int colour, float alpha, std::vector<std::string>& lines,
                              bool showFirstFrame);

 private:
  // Hides a listed entry: inactive, event raised, owners told; a preloaded
  // entry stays listed, any other is deleted.
  static void HideEntry(TGAnimation* animation);
  // Raises a script event with this entry's active object.
  void CallEventHandler(const std::string& handler);
  // Raises animationStopped for a listed entry, once at a time: a handler
  // that stops the same animation again does not raise it again.
  static void RaiseStopped(TGAnimation* animation);
  // Tells every owner the animation is gone and forgets them.
  void DetachOwners();
  bool IsFrameSoundAudible() const;

  std::vector<TAnimationOwner*> owners_;
  TObjectList frameProperties_;
  TObjectHandle owningObject_;
  uint64_t serial_;
  bool raisingStopped_ = false;
};
