// The animation commands: starting an animation (optionally waiting for its
// end) and stopping it, waiting for one, preloading and unloading, and
// changing the frame window and the place of a running one through its
// active copy.
#include <algorithm>
#include <cstdint>

#include "datastruct/datagrp.h"
#include "datastruct/kestrovane.h"
#include "ksplayer/actions/actionCall.h"
#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/actions/parts/mediaCommands.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/animations/animationObject.h"
#include "kstables/gameXmlNames.h"
#include "kstables/isInTable.h"
#include "kstables/tableIds.h"

using namespace xmlname;

namespace {

// The active copy of the running animation of an Animations object; empty
// when it does not run.
TObjectHandle RunningCopyOf(const TActionCall& call, const TObjectHandle& animation) {
  TKestrovane* project = call.Active().GetOwner();
  if (!project || animation.IsNull()) return {};
  return project->GetActiveObject(eActiveAnimations, animation.GetObjectId());
}

// Int 0 starts (AltInt 1 reversed; AltInt2 waits for its end), any other
// value stops. Starting an animation that runs starts nothing, and a waiting
// start then waits for the running one.
void StartStopAnimation(TActionCall& call) {
  const TObjectHandle target = call.Link();
  if (call.Int() != 0) {
    if (IsInTable(target, eAnimations)) StopAnimationObject(target);
    return;
  }
  const bool wait = call.AltInt2() != 0;
  if (call.IsSkipping()) {
    // Passed over; a start that was waiting must not leave its flag for the
    // next waiting part of the action.
    if (wait) call.SetPartStarted(false);
    return;
  }
  if (!(wait && call.IsPartStarted())) StartAnimationObject(target, call.AltInt() == 1);
  if (!wait) return;
  call.SetPartStarted(true);
  if (IsAnimationOrCharacterAnimationRunning(target)) {
    call.Wait();
    return;
  }
  call.SetPartStarted(false);
}

void WaitForAnimation(TActionCall& call) {
  if (!call.IsSkipping() && IsAnimationOrCharacterAnimationRunning(call.Link())) call.Wait();
}

void PreloadUnloadAnimation(TActionCall& call) {
  if (call.Int() != 0) {
    TGAnimation::UnloadAnimation(call.Link());
    return;
  }
  if (!call.IsSkipping()) TGAnimation::PreloadAnimation(call.Link());
}

void SetFrameWindowEdge(TActionCall& call, int field) {
  TObjectHandle running = RunningCopyOf(call, call.Link());
  if (!running.IsNull()) running.SetInt(field, call.Int(), kWriteNotifyOnChange);
}

void SetFirstFrame(TActionCall& call) { SetFrameWindowEdge(call, AnimationFirstFrame); }
void SetLastFrame(TActionCall& call) { SetFrameWindowEdge(call, AnimationLastFrame); }

int32_t Wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

// AltInt2: 0 moves it to (Int, AltInt), 1 by it, 2 back by it. Without an
// animation, an action of an animation frame moves its own animation.
void SetAnimationPosition(TActionCall& call) {
  TObjectHandle animation = call.Link();
  if (animation.IsEmpty()) {
    const TObjectHandle frame = call.Action().GetDataObject().GetParent();
    if (IsInTable(frame, eAnimationFrames)) animation = frame.GetParent();
  }
  TObjectHandle running = RunningCopyOf(call, animation);
  if (running.IsNull()) return;
  TPoint position = running.GetPoint(AnimationCurrentPosition);
  const int64_t x = call.Int();
  const int64_t y = call.AltInt();
  switch (call.AltInt2()) {
    case 0: position = {call.Int(), call.AltInt()}; break;
    case 1: position = {Wrap(position.x + x), Wrap(position.y + y)}; break;
    case 2: position = {Wrap(position.x - x), Wrap(position.y - y)}; break;
    default: break;
  }
  running.SetPoint(AnimationCurrentPosition, position, kWriteNotifyOnChange);
}

}  // namespace

void RegisterAnimationCommands(TActionCommandGroupRegistrar& group) {
  group.Add(eCmdStartStopAnimation, &StartStopAnimation);
  group.Add(eCmdWaitForAnimation, &WaitForAnimation);
  group.Add(eCmdPreloadUnloadAnimation, &PreloadUnloadAnimation);
  group.Add(eCmdSetFirstFrame, &SetFirstFrame);
  group.Add(eCmdSetLastFrame, &SetLastFrame);
  group.Add(eCmdSetAnimationPosition, &SetAnimationPosition);
}
