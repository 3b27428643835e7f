// Items in interfaces and on the cursor: centred drawing, picking up and
// dragging, and events passed to the placeholder button first.
#include "ksplayer/interfaces/itemGame.h"

#include "datastruct/datagrp.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/gameControl.h"
#include "ksplayer/runningGame.h"
#include "kstables/button.h"
#include "kstables/gameXmlNames.h"

using namespace xmlname;

TGItem::TGItem(const TObjectHandle& item, bool useAnimation) : TMObject(item, useAnimation) {
  // Items start in interface mode with the default behaviour on, so a click that
  // ExecuteDefaultBehaviour does not take for itself goes on to TMObject's handling.
  inInterface_ = true;
  noDefaultBehaviour_ = false;
  TObjectHandle own = item.GetLink(ObjectAnimation);
  // The loop count is written only when the item links its own animation; an item without one is
  // left as it is.
  if (!own.IsEmpty()) own.SetInt(AnimationNumberOfLoops, 0, kWriteOnChange);  // endless
  SetActive(true);
}

TPictureIO* TGItem::CurrentPicture() {
  // The sprite is the fallback, so the result is null only when the animation gives no current
  // picture.
  TPictureIO* picture = mainAnimation_ && mainAnimation_->HasCurrentFrame() ? mainAnimation_->GetCurrentPicture()
                                                                            : &spritePicture_;
  if (picture) picture->EnsureLoaded();
  return picture;
}

TPoint TGItem::GetCenteredPosition() {
  const TPictureIO* picture = CurrentPicture();
  const int width = picture ? static_cast<int>(picture->GetScaledWidth()) : 0;
  // For example, a draw position of (100, 50) and a scaled width of 41 give (120, 50); with no
  // picture the draw position itself comes back.
  return {drawPosition_.x + (width >> 1), drawPosition_.y};
}

void TGItem::RestartAnimation() {
  // Returns when the item is inactive, links no animation or already has a main animation;
  // otherwise switching it off and on again starts the animation anew.
  if (!active_ || handle_.GetLink(ObjectAnimation).IsEmpty() || mainAnimation_) return;
  SetActive(false);
  SetActive(true);
}

void TGItem::Draw() {
  const bool animated = mainAnimation_ && mainAnimation_->HasCurrentFrame();
  TPictureIO* picture = CurrentPicture();
  if (picture) {
    // The top-left corner is the centre less half the scaled size: a 40×30 picture centred on
    // (100, 50) goes to (80, 35). It is set before TMObject::Draw so that the frame drawn now uses
    // it.
    const TPoint corner{drawPosition_.x - (static_cast<int>(picture->GetScaledWidth()) >> 1),
                        drawPosition_.y - (static_cast<int>(picture->GetScaledHeight()) >> 1)};
    if (animated)
      mainAnimation_->SetPositionAndSize(corner, -1.0f);
    else
      spritePicture_.SetPosition(corner, -1.0f);
  }
  TMObject::Draw();
}

void TGItem::ForwardEventToOwner(TObjectEvent& event) {
  TGameControl* control = GetGameControl();
  if (TManagedObject* placeholder = control ? control->FindPlaceholderOfItem(handle_) : nullptr)
    placeholder->HandleEvent(event);
}

void TGItem::ExecuteDefaultBehaviour(TObjectEvent& event, EventResult& result) {
  const bool click = event.kind == kEventLeftClick || event.kind == kEventLeftDoubleClick ||
                     event.kind == kEventLeftHold;
  // Only an unhandled left click, double click or hold, with no item already in use, can pick the
  // item up. A combined or give command, or a drag, makes the item the game's used item and
  // returns before TMObject's default behaviour.
  if (!result.executed && event.usedItem.IsEmpty() && click) {
    TObjectHandle game = RunningGameObject();
    const bool dragged = game.GetBool(GameDraggableItems) && event.command.GetBool(ButtonDraggable);
    TGameControl* control = GetGameControl();
    if (dragged && control) control->SetItemCursor(handle_);
    const int commandType = event.command.GetInt(ButtonCommandType);
    if (commandType == eButtonCombined || commandType == eButtonGive || dragged) {
      game.AddLink(GameUsedItem, handle_, true);
      game.SetBool(GameUsedItemPicked, dragged, kWriteNotifyOnChange);
      return;
    }
  }
  TMObject::ExecuteDefaultBehaviour(event, result);
}
