// Running animations: one animation's owners, frame events, drawing, menu
// pause and savegame state, and the list operations. Every callback that can
// reach scripts or owners (script events, owners told of a removal) may
// change the list; after each the entry is checked before it is touched
// again.
#include "ksplayer/animations/animationGame.h"

#include <algorithm>

#include "baselib/log.h"
#include "baselib/stopwatch.h"
#include "datastruct/datagrp.h"
#include "datastruct/kestrovane.h"
#include "graphicslib/graphics_instance.h"
#include "graphicslib/graphics_interface.h"
#include "graphicslib/picture.h"
#include "graphicslib/preload_queue.h"
#include "kscommon/scripting/scriptServices.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/animations/animationEvth.h"
#include "ksplayer/animations/animationOwner.h"
#include "ksplayer/animations/runningAnimations.h"
#include "ksplayer/gameControl.h"
#include "ksplayer/managedObject.h"
#include "ksplayer/menuPause.h"
#include "ksplayer/traceFlags.h"
#include "kstables/gameXmlNames.h"
#include "kstables/isInTable.h"
#include "kstables/tableIds.h"
#include "mmedialib/soundInterface.h"
#include "modellib/modelAnimation.h"
#include "modellib/modelCache.h"

using namespace xmlname;

namespace {

std::string startedHandler;
std::string stoppedHandler;
uint64_t nextSerial = 1;

TRunningAnimations& List() { return TRunningAnimations::Get(); }

// The Animations object's name and 24-bit id, as log messages print them.
const char* NameOf(const TObjectHandle& object) { return object.GetName().CStr(); }
int IdOf(const TObjectHandle& object) { return object.GetObjectId().GetObjectId(); }

std::vector<TPictureIO*> FramePointers(const TCAnimation& animation) {
  std::vector<TPictureIO*> pictures;
  for (const auto& frame : animation.GetFrames()) pictures.push_back(frame.get());
  return pictures;
}

TObjectHandle OwningObjectOf(const TObjectHandle& animation) {
  TObjectHandle parent = animation.GetParent();
  if (IsInTable(parent, eOutfits)) return parent.GetParent();
  return parent;
}

// Tells every owner of a listed entry that the animation is gone, then
// forgets them. False when a callback took the entry out of the list.
bool DetachOwnersOfListed(TGAnimation* animation) {
  const TAnimationRef ref = List().RefOf(animation);
  const std::vector<TAnimationOwner*> owners = animation->GetOwners();
  for (TAnimationOwner* owner : owners) {
    owner->RemoveAnimation(animation);
    if (!List().IsListed(ref)) return false;
  }
  while (!animation->GetOwners().empty()) animation->RemoveOwner(animation->GetOwners().front());
  return true;
}

}  // namespace

TGAnimation::TGAnimation(const TObjectHandle& active, const TObjectHandle& animation)
    : TCAnimation(active, animation), owningObject_(OwningObjectOf(animation)), serial_(nextSerial++) {
  animation_.GetLinks(AnimationPropertyFrames, 0, frameProperties_);
  if (modelAnimation_ && IsModelAnimation(animation_)) {
    if (TModelCache* cache = TModelCache::Get()) cache->ReadModel(modelAnimation_->GetModelFile());
    // A model whose read failed is gone: its animation, cut loose, has no
    // picture any more.
    modelPicture_ = modelAnimation_->GetPicture();
  }
}

// Takes no memory, which may have run out where a game is torn down: each
// frame cancels its own preload as the base lets go of it.
TGAnimation::~TGAnimation() { DetachOwners(); }

void TGAnimation::DetachOwners() {
  // Walked in place, as a copy would take memory: an owner told may call
  // back (hide this animation with itself as owner), which leaves the list
  // as it is, since an animation that goes is no longer listed.
  for (size_t index = 0; index < owners_.size(); ++index) owners_[index]->RemoveAnimation(this);
  owners_.clear();
}

void TGAnimation::CallEventHandler(const std::string& handler) {
  if (handler.empty()) return;
  // A copy: the handler may delete this entry, and the script host must
  // still hold a live handle while it runs.
  const TObjectHandle active = handle_;
  const std::string name = handler;
  LuaCallEventHandler(name, &active);
}

void TGAnimation::RaiseStopped(TGAnimation* animation) {
  if (stoppedHandler.empty() || animation->raisingStopped_) return;
  const TAnimationRef ref = List().RefOf(animation);
  animation->raisingStopped_ = true;
  animation->CallEventHandler(stoppedHandler);
  if (List().IsListed(ref)) animation->raisingStopped_ = false;
}

void TGAnimation::Start(bool reverse, float size) {
  TCAnimation::Start(reverse, size);
  CallEventHandler(startedHandler);  // nothing of this object is touched after it
}

bool TGAnimation::IsInLastLoop() {
  return !handle_.GetBool(AnimationPreloaded) && handle_.GetInt(AnimationLoops) == 1 &&
         handle_.GetInt(AnimationCurrentSpriteIndex) != -1 && !IsLoopRandom();
}

bool TGAnimation::IsFrameSoundAudible() const {
  TKestrovane* project = animation_.GetOwner();
  if (!project) return false;
  const TObjectHandle shown = project->GetGameObject().GetLink(GameCurrentScene);
  if (IsInTable(owningObject_, eCharacters)) return owningObject_.GetLink(CharacterScene) == shown;
  if (IsInTable(owningObject_, eObjects)) {
    const TObjectHandle parent = owningObject_.GetParent();
    if (IsInTable(parent, eScenes)) return parent == shown;
  }
  return true;
}

void TGAnimation::OnFrameChanged() {
  const int index = handle_.GetInt(AnimationCurrentSpriteIndex);
  if (index == -1 && !modelAnimation_) return;
  const bool modelFrameChanged =
      modelAnimation_ && modelAnimation_->GetCurrentTime() != modelAnimation_->GetPreviousTime();
  for (const TObjectHandle& property : frameProperties_) {
    const int frame = property.GetInt(AnimationFrameIndex);
    if (frame != index && !(modelFrameChanged && frame == modelAnimation_->GetCurrentTime())) continue;
    const std::filesystem::path sound = property.GetPath(AnimationFrameSound);
    if (!sound.empty() && IsFrameSoundAudible()) {
      TGameControl* control = GetGameControl();
      if (TSoundInterface* engine = control ? control->GetSoundEngine() : nullptr)
        engine->StartSound(sound, property.GetInt(AnimationFrameSoundVolume),
                           property.GetInt(AnimationFrameSoundBalance), false, kSoundEffect, true, 0);
    }
    TObjectHandle action = property.GetLink(AnimationFrameAction);
    if (!action.IsNull()) {
      char name[512];
      std::snprintf(name, sizeof(name), "%s: Frame #%d", NameOf(animation_), index + 1);
      action.SetName(TUtf8String(name));
      TGAction::AddRunningAction(action);
    }
  }
}

void TGAnimation::Draw(float alpha, int tint, int direction) {
  if (modelAnimation_) {
    modelAnimation_->Update(direction);
    const int speed = animation_.GetInt(AnimationModelAnimSpeed);
    int time = frameTimer_.Elapsed();
    if (animation_.GetInt(AnimationReplay) == eReplayReverse) {
      // Played backwards; a model without duration stays at its start.
      const int duration = modelAnimation_->GetDurationMs(speed);
      time = duration > 0 ? duration - time % duration : 0;
    }
    int frame = direction;
    modelAnimation_->DrawFrame(time, speed, frame);
    SetModelFrame(frame);
    currentPicture_ = modelPicture_;
  }
  if (!currentPicture_) return;
  const TPoint remembered = currentPicture_->GetPosition();
  currentPicture_->SetPosition(GetFrameTopLeft(), handle_.GetFloat(AnimationSize));
  currentPicture_->Draw(alpha, tint);
  currentPicture_->SetPosition(remembered, -1.0f);
}

void TGAnimation::AddOwner(TAnimationOwner* owner) {
  if (owner && std::find(owners_.begin(), owners_.end(), owner) == owners_.end()) owners_.push_back(owner);
}

void TGAnimation::RemoveOwner(TAnimationOwner* owner) {
  auto it = std::find(owners_.begin(), owners_.end(), owner);
  if (it != owners_.end()) owners_.erase(it);
}

void TGAnimation::SetScrollFactor(int percentX, int percentY) {
  for (const auto& frame : frames_) frame->SetScrollFactor(percentX, percentY);
}

void TGAnimation::SetStartedByUser(bool startedByUser) {
  handle_.SetBool(AnimationStartedByUser, startedByUser, kWriteOnChange);
}

bool TGAnimation::IsPreloaded() const { return handle_.GetBool(AnimationPreloaded); }

bool TGAnimation::IsActive() const { return handle_.GetBool(AnimationActive); }

int64_t TGAnimation::GetSpriteMemory() const {
  int64_t total = 0;
  for (const auto& frame : frames_) total += frame->GetTextureMemorySize();
  return total;
}

void TGAnimation::ContinueStoppedAnimation() {
  if (!suspended_) return;
  suspended_ = false;
  KS_TRACE(kTraceAnimations, "\"%s\" (active id: %d, data id: %d)", NameOf(handle_), IdOf(handle_),
           IdOf(animation_));
  // The menu's time does not count.
  frameTimer_.Shift(MenuPauseStopwatch().Elapsed());
  if (frameTimer_.Elapsed() < 0) frameTimer_.Restart();
}

void TGAnimation::PrepareForSave() {
  const bool saved = IsPreloaded() || (IsActive() && handle_.GetBool(AnimationStartedByUser));
  if (saved) {
    int elapsed = frameTimer_.Elapsed();
    if (suspended_) elapsed -= MenuPauseStopwatch().Elapsed();  // the menu's time does not count
    handle_.SetInt(AnimationCalledTime, elapsed, kWriteNotifyOnChange);
  }
  // Animations their owners start by themselves are started again by them.
  handle_.SetNotSaved(!saved);
}

void TGAnimation::RestoreAfterLoad() {
  frameTimer_.Restart();
  frameTimer_.Shift(-handle_.GetInt(AnimationCalledTime));
  currentPicture_ = PictureAtCurrentIndex();
  if (!currentPicture_ && handle_.GetInt(AnimationCurrentSpriteIndex) != -1)
    handle_.SetInt(AnimationCurrentSpriteIndex, -1, kWriteOnChange);
  if (IsInTable(animation_.GetParent(), eCursors)) handle_.SetBool(AnimationActive, false, kWriteOnChange);
  suspended_ = false;
  LoadFrames();
}

// --- the list --------------------------------------------------------------

TGAnimation* TGAnimation::StartAnimation(const TObjectHandle& animation, TAnimationOwner* owner, bool reverse,
                                         float size) {
  if (animation.IsNull()) return nullptr;
  if (animation.GetListSize(AnimationSprites) == 0 && !IsModelAnimation(animation)) {
    if (IsTracing(kTraceAnimations))
      KS_LOG(LOG_WARNING, "Animation has no frames: \"%s\" (Id: %d)", NameOf(animation), IdOf(animation));
    return nullptr;
  }
  if (TGAnimation* found = List().Find(animation)) {
    const TObjectHandle active = found->handle_;
    if (found->IsPreloaded()) {
      if (!found->IsActive()) {
        KS_TRACE(kTraceAnimations, "Showing preloaded animation: \"%s\" (active id: %d, data id: %d)",
                 NameOf(active), IdOf(active), IdOf(animation));
        const TAnimationRef ref = List().RefOf(found);
        found->Start(reverse, size);
        if (!List().IsListed(ref)) return nullptr;  // the started event took it away
        found->Update();
      } else {
        KS_TRACE(kTraceAnimations, "Preloaded animation is already running: \"%s\" (active id: %d, data id: %d)",
                 NameOf(active), IdOf(active), IdOf(animation));
      }
    } else if (found->IsActive()) {
      KS_TRACE(kTraceAnimations, "Animation is already running: \"%s\" (active id: %d, data id: %d)", NameOf(active),
               IdOf(active), IdOf(animation));
    } else {
      return nullptr;  // ended in this frame; removed by the next update
    }
    found->AddOwner(owner);
    return found;
  }
  TKestrovane* project = animation.GetOwner();
  if (!project) return nullptr;
  const TObjectHandle active = project->CreateActiveObject(eActiveAnimations, animation);
  if (active.IsNull()) return nullptr;
  auto created = std::make_unique<THAnimation>(active, animation);
  TGAnimation* started = created.get();
  // Listed before it starts, so the started event sees it like any other.
  List().Append(std::move(created));
  const TAnimationRef ref = List().RefOf(started);
  started->Start(reverse, size);
  if (!List().IsListed(ref)) return nullptr;
  started->LoadFrames();
  started->Update();
  KS_TRACE(kTraceAnimations, "Animation added: \"%s\" (active id: %d, data id: %d)", NameOf(active), IdOf(active),
           IdOf(animation));
  started->AddOwner(owner);
  return started;
}

void TGAnimation::PreloadAnimation(const TObjectHandle& animation) {
  if (animation.IsNull()) return;
  if (TGAnimation* found = List().Find(animation)) {
    KS_TRACE(kTraceAnimations, "Already existing animation preloaded: \"%s\" (Id: %d)", NameOf(animation),
             IdOf(animation));
    found->handle_.SetBool(AnimationPreloaded, true, kWriteOnChange);
    return;
  }
  TKestrovane* project = animation.GetOwner();
  if (!project) return;
  const TObjectHandle active = project->CreateActiveObject(eActiveAnimations, animation);
  if (active.IsNull()) return;
  KS_TRACE(kTraceAnimations, "Animation preloaded: \"%s\" (id: %d)", NameOf(animation), IdOf(animation));
  // Not started: it stays suspended and inactive until it is shown.
  auto preloaded = std::make_unique<TGAnimation>(active, animation);
  preloaded->handle_.SetBool(AnimationPreloaded, true, kWriteOnChange);
  preloaded->handle_.SetBool(AnimationActive, false, kWriteOnChange);
  if (TGraphicsInterface* renderer = GetGraphics()) renderer->GetPreloadQueue().Enqueue(FramePointers(*preloaded));
  List().Append(std::move(preloaded));
}

void TGAnimation::HideAnimation(const TObjectHandle& animation) {
  if (TGAnimation* found = List().Find(animation)) {
    HideEntry(found);
    return;
  }
  KS_TRACE(kTraceAnimations, "Cannot hide animation \"%s\" (Id: %d) because it is not running.", NameOf(animation),
           IdOf(animation));
}

void TGAnimation::HideAnimation(TGAnimation* animation, TAnimationOwner* owner) {
  if (!animation) return;
  if (!List().Contains(animation)) {
    // Only an animation being deleted right now is an owner's and unlisted.
    KS_TRACE(kTraceAnimations, "Cannot hide animation \"%s\" (id: %d) because it is not running.",
             NameOf(animation->animation_), IdOf(animation->animation_));
    return;
  }
  if (owner) animation->RemoveOwner(owner);
  if (animation->owners_.empty()) {
    HideEntry(animation);
    return;
  }
  KS_TRACE(kTraceAnimations, "Animation \"%s\" (id: %d) not hidden because there are still other owners of this animation.",
           NameOf(animation->animation_), IdOf(animation->animation_));
}

void TGAnimation::HideEntry(TGAnimation* animation) {
  const TAnimationRef ref = List().RefOf(animation);
  animation->handle_.SetBool(AnimationActive, false, kWriteOnChange);
  RaiseStopped(animation);
  if (!List().IsListed(ref)) return;  // the stopped event took it away
  const TObjectHandle active = animation->handle_;
  const TObjectHandle data = animation->animation_;
  if (animation->IsPreloaded()) {
    // Stays listed, inactive, with its last picture that nobody draws.
    KS_TRACE(kTraceAnimations, "Preloaded animation hidden: \"%s\" (Id: %d)", NameOf(data), IdOf(data));
    DetachOwnersOfListed(animation);
    return;
  }
  KS_TRACE(kTraceAnimations, "Animation removed: \"%s\" (active id: %d, data id: %d)", NameOf(active), IdOf(active),
           IdOf(data));
  // Unlisted first, so the owners told by its destructor see the list without it.
  std::unique_ptr<TGAnimation> removed = List().Unlink(animation);
  removed.reset();
}

void TGAnimation::UnloadAnimation(const TObjectHandle& animation) {
  if (animation.IsNull()) return;
  TGAnimation* found = List().Find(animation);
  if (!found) {
    KS_TRACE(kTraceAnimations, "Animation could not be unloaded because it is not preloaded: \"%s\" (id: %d)",
             NameOf(animation), IdOf(animation));
    return;
  }
  if (!found->IsPreloaded()) return;  // a running animation is not unloaded
  KS_TRACE(kTraceAnimations, "Animation unloaded: \"%s\" (id: %d)", NameOf(animation), IdOf(animation));
  std::unique_ptr<TGAnimation> removed = List().Unlink(found);
  removed.reset();
}

void TGAnimation::UpdateRunningAnimations() {
  // First pass over a snapshot: scripts and owners called below may start,
  // hide or unload any entry, this one included.
  for (const TAnimationRef& ref : List().Snapshot()) {
    if (!List().IsListed(ref)) continue;
    TGAnimation* animation = ref.animation;
    if (animation->suspended_ || !animation->IsActive()) continue;
    animation->Update();
    if (animation->IsActive()) continue;
    // The last loop ended in this step.
    if (animation->IsPreloaded() && !DetachOwnersOfListed(animation)) continue;
    const TObjectHandle action = animation->animation_.GetLink(AnimationAction);
    if (!action.IsNull()) {
      TGAction::AddRunningAction(action);
      if (!List().IsListed(ref)) continue;
    }
    RaiseStopped(animation);
  }
  // Second pass: the entries that ended (also those switched off from
  // outside) leave the list, then go; their owners are told as they go.
  std::vector<std::unique_ptr<TGAnimation>> ended;
  for (TGAnimation* animation : List().Entries())
    if (!animation->IsActive() && !animation->IsPreloaded()) ended.push_back(List().Unlink(animation));
  ended.clear();
}

void TGAnimation::DeleteAllRunningAnimations() {
  // Owners told of a deletion may start animations; those go as well.
  for (int round = 0; round < 8 && List().Size() > 0; ++round) {
    std::vector<std::unique_ptr<TGAnimation>> all = List().UnlinkAll();
    for (auto& animation : all) animation.reset();
  }
}

void TGAnimation::StopRunningAnimations() {
  KS_TRACE(kTraceAnimations, "The following animations are stopped because changing from scene to a menu:");
  for (TGAnimation* animation : List().Entries()) {
    // Animations of the menu scene's own objects keep running.
    const TObjectHandle grandparent = animation->animation_.GetParent().GetParent();
    if (IsInTable(grandparent, eScenes) && grandparent.GetBool(SceneIsMenu)) continue;
    animation->suspended_ = true;
    KS_TRACE(kTraceAnimations, "\"%s\" (active id: %d, data id: %d)", NameOf(animation->handle_),
             IdOf(animation->handle_), IdOf(animation->animation_));
  }
  KS_TRACE(kTraceAnimations, "---end of stopped animations---");
}

void TGAnimation::ContinueStoppedAnimations() {
  KS_TRACE(kTraceAnimations, "The following animations are continued because changing from menu to a scene:");
  for (TGAnimation* animation : List().Entries()) animation->ContinueStoppedAnimation();
  KS_TRACE(kTraceAnimations, "---end of continued animations---");
}

void TGAnimation::PrepareRunningAnimationsForSave() {
  for (TGAnimation* animation : List().Entries()) animation->PrepareForSave();
}

void TGAnimation::LoadAnimations() {
  // The old entries hold the copies the load discarded; deleting them
  // touches only those, never the loaded copies that may share their ids.
  DeleteAllRunningAnimations();
  TGameControl* control = GetGameControl();
  TKestrovane* project = control ? control->GetGameData() : nullptr;
  if (!project) return;
  TObjectList actives;
  project->GetTableObjects(eActiveAnimations, &actives, false);
  for (const TObjectHandle& active : actives) {
    const TObjectHandle animation = active.GetLink(AnimationSavedObject);
    if (animation.IsNull()) {
      KS_TRACE(kTraceAnimations, "Failed to load animation: \"%s\" (active id: %d). Could not find original animation.",
               NameOf(active), IdOf(active));
      continue;
    }
    auto loaded = std::make_unique<THAnimation>(active, animation);
    loaded->RestoreAfterLoad();
    List().Append(std::move(loaded));
    KS_TRACE(kTraceAnimations, "Animation loaded: \"%s\" (active id: %d, data id: %d)", NameOf(active), IdOf(active),
             IdOf(animation));
  }
}

void TGAnimation::ReattachAnimations(TManagedObject* owner) {
  if (!owner) return;
  const TObjectHandle object = owner->GetHandle();
  for (const TAnimationRef& ref : List().Snapshot()) {
    // AddAnimation may hide the owner's previous main animation.
    if (!List().IsListed(ref)) continue;
    TGAnimation* animation = ref.animation;
    if (!animation->IsActive() || animation->owningObject_.IsEmpty() || !(animation->owningObject_ == object))
      continue;
    const auto& owners = animation->owners_;
    if (std::find(owners.begin(), owners.end(), owner) != owners.end()) continue;
    animation->owners_.push_back(owner);
    owner->AddAnimation(animation);
  }
}

// An owner is forgotten as it goes, where memory may have run out: the
// list is walked in place, which RemoveOwner leaves as it is.
void TGAnimation::ForgetOwner(TAnimationOwner* owner) {
  const TRunningAnimations& list = List();
  for (size_t index = 0; index < list.Size(); ++index) list.At(index)->RemoveOwner(owner);
}

bool TGAnimation::IsAnimationRunning(const TObjectHandle& animation) {
  const TGAnimation* found = List().Find(animation);
  return found && found->IsActive();
}

std::string TGAnimation::GetStartedHandler() { return startedHandler; }
void TGAnimation::SetStartedHandler(const std::string& name) { startedHandler = name; }
std::string TGAnimation::GetStoppedHandler() { return stoppedHandler; }
void TGAnimation::SetStoppedHandler(const std::string& name) { stoppedHandler = name; }

// --- the event handling form --------------------------------------------

THAnimation::THAnimation(const TObjectHandle& active, const TObjectHandle& animation)
    : TGAnimation(active, animation) {
  handle_.AddEventHandler(this, kEventFieldChanged);
}

THAnimation::~THAnimation() { handle_.RemoveEventHandler(this); }

void THAnimation::OnEvent(int key, int fieldId, TKestrovaneObject* linked) {
  switch (fieldId) {
    case AnimationActive: {
      // Writes of false change nothing here: the next update removes the
      // entry unless it is preloaded.
      if (!handle_.GetBool(AnimationActive)) return;
      KS_TRACE(kTraceAnimations, "Activating preloaded animation: \"%s\" (Id: %d)", NameOf(handle_), IdOf(handle_));
      const TAnimationRef ref = List().RefOf(this);
      const bool listed = List().IsListed(ref);
      Start(false, 100.0f);
      if (listed && !List().IsListed(ref)) return;  // the started event took it away
      Update();
      return;
    }
    case AnimationFirstFrame:
    case AnimationLastFrame: {
      const int value = handle_.GetInt(fieldId);
      const int count = GetFrameCount();
      int clamped = value;
      if (fieldId == AnimationFirstFrame)
        clamped = value < 1 ? 1 : std::min(value, count);
      else
        clamped = std::max(1, std::min(value, count));
      if (clamped != value) handle_.SetInt(fieldId, clamped, kWriteOnChange);
      return;
    }
    default: return;
  }
}
