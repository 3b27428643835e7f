// The base behaviour of drawn objects: polygon hit tests, drawing with the
// alpha fade, and the bookkeeping of the animations they show.
#include "ksplayer/managedObject.h"

#include <algorithm>

#include "baselib/log.h"
#include "datastruct/datagrp.h"
#include "graphicslib/picture.h"
#include "graphicslib/rect_ops.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/runningGame.h"
#include "ksplayer/scenes/interactionState.h"
#include "ksplayer/texts/textEvth.h"
#include "kstables/gameXmlNames.h"
#include "kstables/isInTable.h"
#include "kstables/tableIds.h"

using namespace xmlname;

TManagedObject::TManagedObject() = default;

TManagedObject::TManagedObject(const TObjectHandle& object) : TKesObjRef(object) {}

TManagedObject::~TManagedObject() {
  HideMainAnimation();
  // The other animations go on without it; so does one started with this
  // object as owner but never handed to it: none may call back a deleted
  // object.
  otherAnimations_.clear();
  TGAnimation::ForgetOwner(this);
  if (ownedText_) ownedText_->ForgetTextOwner(this);
  ownedText_ = nullptr;
}

void TManagedObject::RemoveAnimation(TGAnimation* animation) {
  if (!animation) return;
  if (animation == mainAnimation_) mainAnimation_ = nullptr;
  otherAnimations_.erase(std::remove(otherAnimations_.begin(), otherAnimations_.end(), animation),
                         otherAnimations_.end());
}

std::string TManagedObject::GetOwnerName() { return handle_.GetName().CStr(); }

TObjectId TManagedObject::GetOwnerId() { return handle_.GetObjectId(); }

void TManagedObject::RemoveText(TGText* text) {
  if (text && text == ownedText_) ownedText_ = nullptr;
}

bool TManagedObject::HitTest(const TPoint& point, UseRules&) { return IsInside(point); }

bool TManagedObject::IsInside(const TPoint& point) {
  return active_ && RectContainsPoint(boundingRect_, point) && IsPointInPolygons(point, subPolygons_);
}

bool TManagedObject::IsWalkable() { return false; }

bool TManagedObject::IsNear(const TObjectHandle& character) {
  return character.GetPoint(CharacterPosition) == TPoint{x_, y_};
}

void TManagedObject::TurnCharacterToward(const TObjectHandle&) {}

void TManagedObject::WalkCurrentCharacterHere(const TObjectHandle& character, int eventKind) {
  // The event is stored before the walk starts, so an arrival at once finds it.
  if (TInteractionState* interaction = RunningInteraction()) interaction->SetDestinationFromActiveCommand(eventKind);
  TObjectHandle walker = character;
  walker.AddLink(CharacterDestinationObject, handle_, true);
}

int TManagedObject::GetDrawOrder() { return drawOrder_; }

void TManagedObject::SetActive(bool active) {
  if (!active && active_ && mainAnimation_) HideMainAnimation();
  active_ = active;
}

void TManagedObject::SetHighlighted(bool) {}

void TManagedObject::AdvanceFade() {
  if (fadeDestinationAlpha_ == alpha_) return;
  const int elapsed = fadeStopwatch_.Elapsed();
  if (elapsed >= fadeDuration_)
    alpha_ = fadeDestinationAlpha_;
  else
    alpha_ = static_cast<float>(elapsed) / static_cast<float>(fadeDuration_) *
                 (fadeDestinationAlpha_ - fadeStartAlpha_) +
             fadeStartAlpha_;
  SaveVisibility();
}

void TManagedObject::Draw() {
  if (active_) {
    AdvanceFade();
    if (mainAnimation_ && (mainAnimation_->HasModelAnimation() || mainAnimation_->HasCurrentFrame()))
      mainAnimation_->Draw(alpha_, tint_, GetDirection());
    else if (picture_)
      picture_->Draw(alpha_, tint_);
    if (ownedText_) {
      // Its time may run out here, which takes it from this object.
      ownedText_->CheckTextTime();
      if (ownedText_) ownedText_->Draw(alpha_);
    }
  }
  // Attached animations show whether the object is active or not; a model
  // attached this way is not drawn.
  const size_t count = otherAnimations_.size();
  for (size_t i = 0; i < count && i < otherAnimations_.size(); ++i) {
    TGAnimation* animation = otherAnimations_[i];
    if (animation->HasCurrentFrame()) animation->Draw(1.0f, tint_, -1);
  }
}

void TManagedObject::ShowSnoopAnimation(bool) {}

void TManagedObject::UnloadGraphics() {
  if (picture_) picture_->Release();
  if (mainAnimation_)
    for (const auto& frame : mainAnimation_->GetFrames()) frame->Release();
}

std::string TManagedObject::GetDisplayName() { return {}; }

bool TManagedObject::IsOwnAnimation(const TObjectHandle& animation) {
  // Only scene objects and items name an animation of their own.
  return IsInTable(handle_, eObjects) && handle_.GetLink(ObjectAnimation) == animation;
}

void TManagedObject::AddAnimation(TGAnimation* animation) {
  if (!animation) return;
  // Listed as its owner, so the animation tells this object when it goes.
  animation->AddOwner(this);
  if (IsOwnAnimation(animation->GetAnimationObjectRef())) {
    if (mainAnimation_ && mainAnimation_ != animation) HideMainAnimation();
    mainAnimation_ = animation;
    return;
  }
  if (std::find(otherAnimations_.begin(), otherAnimations_.end(), animation) == otherAnimations_.end())
    otherAnimations_.push_back(animation);
}

void TManagedObject::RestoreState() {}

void TManagedObject::SaveState() {}

void TManagedObject::ForwardEventToOwner(TObjectEvent&) {}

void TManagedObject::SaveVisibility() {}

int TManagedObject::GetDirection() { return -1; }

void TManagedObject::GetActions(TObjectList&) {}

bool TManagedObject::ReceiveItem(TObjectEvent&) { return false; }

void TManagedObject::SetPolygon(const std::vector<TPoint>& points) {
  if (!SplitPolygons(points, subPolygons_))
    LOG_WARN("Illegal polygon border for object '%s' (id: %d)", handle_.GetQualifiedName(3).c_str(),
             handle_.GetObjectId().GetObjectId());
  boundingRect_ = GetPolygonsBounds(subPolygons_);
}

void TManagedObject::SetText(THText* text) {
  if (text == ownedText_) return;
  // The former text must not call back an object that may go before it.
  if (ownedText_) ownedText_->ForgetTextOwner(this);
  ownedText_ = text;
  if (text) text->SetTextOwner(this);
}

void TManagedObject::StartFade(int percent, int ms) {
  percent = std::clamp(percent, 0, 100);
  fadeStartAlpha_ = alpha_;
  fadeDestinationAlpha_ = static_cast<float>(percent) / 100.0f;
  fadeDuration_ = ms;
  if (ms == 0 && fadeDestinationAlpha_ != alpha_) {
    alpha_ = fadeDestinationAlpha_;
    SaveVisibility();
  }
  fadeStopwatch_.Restart();
}

void TManagedObject::HideMainAnimation() {
  TGAnimation* main = mainAnimation_;
  mainAnimation_ = nullptr;
  if (main) TGAnimation::HideAnimation(main, this);
}

void TManagedObject::HideAllAnimations() {
  HideMainAnimation();
  // By their data objects: hiding one may delete others through callbacks.
  std::vector<TObjectHandle> others;
  for (TGAnimation* animation : otherAnimations_) others.push_back(animation->GetAnimationObject());
  otherAnimations_.clear();
  for (const TObjectHandle& animation : others) TGAnimation::HideAnimation(animation);
}

void TManagedObject::DropAnimations() {
  HideMainAnimation();
  // They go on without this object; left as owners they would call back a
  // deleted object.
  for (TGAnimation* animation : otherAnimations_) animation->RemoveOwner(this);
  otherAnimations_.clear();
}

bool TManagedObject::MainAnimationMoves() const { return mainAnimation_ && mainAnimation_->IsMoveAnimation(); }

bool CompareDrawOrder(TManagedObject* a, TManagedObject* b) { return a->GetDrawOrder() < b->GetDrawOrder(); }
