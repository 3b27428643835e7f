// Buttons watching their condition trees.
#include "ksplayer/interfaces/buttonEvth.h"

#include "ksplayer/interfaces/interfaceGame.h"
#include "ksplayer/scenes/conditionWatch.h"
#include "kstables/gameXmlNames.h"

using namespace xmlname;

THButton::THButton(const TObjectHandle& button, TGInterface* owner) : TMButton(button), owner_(owner) {
  // For an empty handle nothing is registered; the destructor makes the same check before
  // removing.
  if (!handle_.IsEmpty()) handle_.AddEventHandler(this, kEventFieldChanged);
  WatchConditionTree(handle_.GetLink(ButtonCondition), this, registered_);
}

THButton::~THButton() {
  if (!handle_.IsEmpty()) handle_.RemoveEventHandler(this);
  UnwatchConditions(this, registered_);
}

void THButton::OnEvent(int, int fieldId, TKestrovaneObject*) {
  // A change of a watched condition value makes the owner re-evaluate all of its buttons; nothing
  // happens without an owner.
  if (fieldId == ConditionValue) {
    if (owner_) owner_->UpdateButtons(true);
  } else if (fieldId == ButtonCondition) {
    // The old tree's registrations are dropped before the new tree is watched, so conditions of
    // the old tree no longer call this button.
    UnwatchConditions(this, registered_);
    WatchConditionTree(handle_.GetLink(ButtonCondition), this, registered_);
  }
}
