// Drawn buttons: pictures, polygon, condition and own animation.
#include "ksplayer/interfaces/buttonManaged.h"

#include "ksplayer/animations/animationGame.h"
#include "kstables/condition.h"
#include "kstables/gameXmlNames.h"

using namespace xmlname;

namespace {

// The sprite of a Sprites object linked by the field; empty without one.
TSprite LinkedSprite(const TObjectHandle& button, int field) {
  // A missing link gives an empty TSprite rather than reading a sprite from a null handle.
  const TObjectHandle sprite = button.GetLink(field);
  return sprite.IsNull() ? TSprite() : sprite.GetSprite(SpriteSprite);
}

}  // namespace

// The condition's result is compared with the negate flag, which flips it: a condition that holds
// with negate off enables the button, and the same condition with negate on disables it.
bool TMButton::IsEnabled(const TObjectHandle& button) {
  return TTCondition(button.GetLink(ButtonCondition)).Evaluate() != button.GetBool(ButtonConditionNegate);
}

TMButton::TMButton(const TObjectHandle& button) : TManagedObject(button) {
  TVPoint polygon;
  button.GetVPoint(ButtonPolygon, polygon);
  SetPolygon(polygon);
  inInterface_ = true;
  noDefaultBehaviour_ = true;
  usedItemTarget_ = false;
  activePicture_.CopyFrom(LinkedSprite(button, ButtonActiveSprite));
  inactivePicture_.CopyFrom(LinkedSprite(button, ButtonInactiveSprite));
  // The button starts with the inactive picture; SetHighlighted switches between the two pictures.
  picture_ = &inactivePicture_;
  // active_ starts false, so SetActive(true) gets past its early return and starts the animation.
  active_ = false;
  SetActive(IsEnabled(button));
}

// The animation is hidden first, so it does not outlive the button it plays for.
TMButton::~TMButton() {
  HideMainAnimation();
  picture_ = nullptr;
}

bool TMButton::IsOwnAnimation(const TObjectHandle& animation) {
  // A button with no ButtonAnimation never claims an animation, not even an empty one.
  const TObjectHandle own = handle_.GetLink(ButtonAnimation);
  return !own.IsNull() && own == animation;
}

void TMButton::SetActive(bool active) {
  // Setting the state it already has does nothing, so no animation restarts.
  if (active == active_) return;
  if (!active) {
    HideMainAnimation();
    activePicture_.Release();
    inactivePicture_.Release();
  } else {
    // Any running animation is hidden before the new one starts, so at most one plays.
    HideMainAnimation();
    const TObjectHandle own = handle_.GetLink(ButtonAnimation);
    if (!own.IsNull()) mainAnimation_ = TGAnimation::StartAnimation(own, this, false, 100.0f);
  }
  active_ = active;
}

void TMButton::SetHighlighted(bool highlighted) { picture_ = highlighted ? &activePicture_ : &inactivePicture_; }

void TMButton::UnloadGraphics() {
  activePicture_.Release();
  inactivePicture_.Release();
  HideMainAnimation();
}

void TMButton::GetActions(TObjectList& actions) { handle_.GetLinksSorted(ButtonActions, actions); }

void TMButton::RestartAnimation() {
  // The restart goes through off and on, and going off also releases both pictures.
  if (!active_ || handle_.GetLink(ButtonAnimation).IsNull() || mainAnimation_) return;
  SetActive(false);
  SetActive(true);
}
