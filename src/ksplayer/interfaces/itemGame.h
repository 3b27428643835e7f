// TGItem: an inventory item as an interface or the item cursor shows it: a
// TMObject drawn centred on a draw position the interface (or the cursor)
// gives it. Clicking an item picks it up as the used item (or hangs it on
// the cursor when items are dragged); its events reach the placeholder
// button that shows it first.
#pragma once

#include "ksplayer/scenes/objectManaged.h"

class TGItem : public TMObject {
 public:
  // Interfaces ask for the item's animation, the cursor does not (an item
  // without a sprite plays it anyway).
  TGItem(const TObjectHandle& item, bool useAnimation);

  void Draw() override;
  void ForwardEventToOwner(TObjectEvent& event) override;
  void ExecuteDefaultBehaviour(TObjectEvent& event, EventResult& result) override;

  // The centre of the picture.
  void SetDrawPosition(const TPoint& position) { drawPosition_ = position; }
  TPoint GetDrawPosition() const { return drawPosition_; }
  // The middle of the picture's right edge (where the cursor puts the
  // action text).
  TPoint GetCenteredPosition();
  // Starts the item's animation again when it stopped (interfaces showing
  // their items again).
  void RestartAnimation();

 private:
  // The picture drawn now: the animation's current frame, else the sprite;
  // loaded for its size.
  TPictureIO* CurrentPicture();

  TPoint drawPosition_;
};
