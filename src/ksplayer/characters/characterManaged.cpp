// The drawn-object part of characters: hit tests on the shown picture, draw
// order by the feet, the name, the direction and the actions.
#include "ksplayer/characters/characterManaged.h"

#include "graphicslib/picture.h"
#include "graphicslib/rect_ops.h"
#include "ksplayer/animations/animationGame.h"
#include "kstables/gameXmlNames.h"
#include "kstables/text.h"
#include "modellib/modelAnimation.h"

using namespace xmlname;

TMCharacter::TMCharacter(const TObjectHandle& character) : TManagedObject(character) {
  inInterface_ = false;
  noDefaultBehaviour_ = false;
  usedItemTarget_ = true;
}

// Only a command whose rules allow characters can hit one. The excluded-character test runs only
// when that handle is set, so an empty exclusion never matches this character.
bool TMCharacter::HitTest(const TPoint& point, UseRules& rules) {
  if (!rules.charactersUsable) return false;
  if (!rules.excludedCharacter.IsEmpty() && rules.excludedCharacter == handle_) return false;
  return IsInside(point);
}

// A model animation counts as drawable even when it has no current frame.
bool TMCharacter::ShowsDrawableAnimation() const {
  return mainAnimation_ && (mainAnimation_->HasCurrentFrame() || mainAnimation_->HasModelAnimation());
}

TPictureIO* TMCharacter::GetShownPicture() const {
  if (ShowsDrawableAnimation()) return mainAnimation_->GetCurrentPicture();
  return picture_;
}

bool TMCharacter::IsInside(const TPoint& point) {
  if (!active_) return false;
  const TRect rect = GetDrawRect();
  if (!RectContainsPoint(rect, point)) return false;
  TPictureIO* picture = GetShownPicture();
  // With no picture to test, anywhere inside the drawn rectangle is a hit.
  if (!picture) return true;
  TModelAnimation* model = ShowsDrawableAnimation() ? mainAnimation_->GetModelAnimation() : nullptr;
  if (model) return !model->IsTransparentAt(point, picture->GetLastDrawRect());
  // A picture with no path has no hit mask, so the rectangle alone decides.
  if (!picture->GetPath().HasText()) return true;
  // The hit mask is in unscaled picture pixels.
  const float scale = picture->GetScale() / 100.0f;
  if (scale <= 0.0f) return true;
  // The offset from the rectangle's corner is divided by the scale to reach mask pixels. For
  // example, at scale 50 (0.5), a point 10 px right of rect.x tests mask column 20.
  const int localX = static_cast<int>(static_cast<float>(point.x - rect.x) / scale);
  const int localY = static_cast<int>(static_cast<float>(point.y - rect.y) / scale);
  return !picture->HitTest(localX, localY);
}

// The integer y is the feet line, so the draw order follows how far down the character stands.
int TMCharacter::GetDrawOrder() { return y_; }

std::string TMCharacter::GetDisplayName() { return TTText(handle_.GetLink(CharacterName)).GetText(); }

void TMCharacter::AddAnimation(TGAnimation* animation) {
  if (!animation) return;
  animation->AddOwner(this);
  // The owner is added before the switch. Re-adding the current main animation hides nothing,
  // while any other previous one is hidden so only one shows.
  if (mainAnimation_ && mainAnimation_ != animation) HideMainAnimation();
  mainAnimation_ = animation;
}

int TMCharacter::GetDirection() { return handle_.GetInt(CharacterDirection); }

void TMCharacter::GetActions(TObjectList& actions) { handle_.GetLinks(CharacterActions, 0, actions); }
