// A scene object's reactions to changes of its fields and its conditions.
#include "ksplayer/scenes/objectEvth.h"

#include "ksplayer/gameControl.h"
#include "ksplayer/scenes/conditionWatch.h"
#include "kstables/gameXmlNames.h"

using namespace xmlname;

// The handler covers field changes of this object's data object. The conditions it watches are
// recorded so the destructor can unwatch exactly these.
THObject::THObject(const TObjectHandle& object) : TGObject(object) {
  handle_.AddEventHandler(this, kEventFieldChanged);
  WatchConditionTree(handle_.GetLink(ObjectCondition), this, registeredConditions_);
}

THObject::~THObject() {
  handle_.RemoveEventHandler(this);
  UnwatchConditions(this, registeredConditions_);
}

void THObject::OnEvent(int, int fieldId, TKestrovaneObject*) {
  switch (fieldId) {
    // The old conditions are unwatched before the new tree is watched, so a swapped condition no
    // longer notifies this object.
    case ObjectCondition: {
      UnwatchConditions(this, registeredConditions_);
      WatchConditionTree(handle_.GetLink(ObjectCondition), this, registeredConditions_);
      break;
    }
    case ConditionValue:
      // The mouse move is refreshed so the object under the cursor updates at once when this
      // object appears or vanishes.
      SetActive(ConditionHolds());
      if (TGameControl* control = GetGameControl()) control->RefreshMouseMove();
      break;
    case ObjectScrollFactorX:
    case ObjectScrollFactorY: ReadScrollFactors(); break;
    // A directly set visibility fades over time 0, taking effect at once.
    case ObjectVisibility: StartFade(handle_.GetInt(ObjectVisibility), 0); break;
    case ObjectDestVisibility:
      StartFade(handle_.GetInt(ObjectDestVisibility), handle_.GetInt(ObjectTimeToDestVisibility));
      break;
    default: break;
  }
}
