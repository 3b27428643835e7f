// Scene objects and items: sprite, own animation, visibility and name.
#include "ksplayer/scenes/objectManaged.h"

#include <algorithm>

#include "datastruct/datagrp.h"
#include "ksplayer/animations/animationGame.h"
#include "kstables/gameXmlNames.h"
#include "kstables/object.h"

using namespace xmlname;

TMObject::TMObject(const TObjectHandle& object, bool useAnimation) : TManagedObject(object) {
  const TObjectHandle sprite = object.GetLink(ObjectSprite);
  spritePicture_.CopyFrom(sprite.GetSprite(SpriteSprite));
  // The drawn picture is the object's own copy of its sprite.
  picture_ = &spritePicture_;
  active_ = false;
  useAnimation_ = useAnimation || sprite.IsEmpty();
  // Visibility is clamped to 0..100 and scaled to 0..1, so 150 shows as 1.0. The fade destination
  // equals the start before StartFade may change it.
  alpha_ = static_cast<float>(std::clamp(object.GetInt(ObjectVisibility), 0, 100)) / 100.0f;
  fadeDestinationAlpha_ = alpha_;
  StartFade(object.GetInt(ObjectDestVisibility), object.GetInt(ObjectTimeToDestVisibility));
}

void TMObject::SetActive(bool active) {
  if (active == active_) return;
  // Any change hides the current main animation. Deactivating also frees the sprite picture.
  HideMainAnimation();
  if (!active) {
    spritePicture_.Release();
  } else if (useAnimation_) {
    const TObjectHandle own = handle_.GetLink(ObjectAnimation);
    // The own animation starts only when it is also among the object's ObjectAnimations.
    if (!own.IsEmpty() && handle_.IsLinkedTo(ObjectAnimations, own))
      AddAnimation(TGAnimation::StartAnimation(own, this, false, 100.0f));
  }
  active_ = active;
}

std::string TMObject::GetDisplayName() { return TTObject(handle_).GetNameText(); }

// Alpha is truncated back to a percentage: 0.555 is stored as 55.
void TMObject::SaveVisibility() { handle_.SetInt(ObjectVisibility, static_cast<int>(alpha_ * 100.0f), kWriteOnChange); }

void TMObject::GetActions(TObjectList& actions) { handle_.GetLinksSorted(ObjectActions, actions); }
