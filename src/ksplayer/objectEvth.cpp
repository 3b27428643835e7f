// A scene object's reactions to changes of its fields and its conditions.
#include "ksplayer/objectEvth.h"

#include <algorithm>
#include <string>

#include "baselib/log.h"
#include "kstables/gameXmlNames.h"
#include "ksplayer/control/gameControl.h"

using namespace xmlname;

namespace {

// Formats a condition for the cycle warning as its quoted name and its object id, for example
// 'Door open' (id: 7).
std::string Named(const TObjectHandle& condition) {
  return "'" + std::string(condition.GetName().CStr()) + "' (id: " +
         std::to_string(condition.GetObjectId().GetObjectId()) + ")";
}

}  // namespace

// Listens to the object's own field changes, then registers under the condition tree linked by
// ObjectCondition. An empty link registers nothing.
THObject::THObject(const TObjectHandle& object) : TGObject(object) {
  handle_.AddEventHandler(this, kEventFieldChanged);
  const TObjectHandle condition = handle_.GetLink(ObjectCondition);
  if (!condition.IsEmpty()) {
    TObjectList visiting;
    RegisterConditions(condition, visiting);
  }
}

// Takes the handlers off the object and off every registered condition, so that no later event
// reaches this destroyed object.
THObject::~THObject() {
  handle_.RemoveEventHandler(this);
  UnregisterConditions();
}

// Walks the condition tree depth first. Only variable conditions get a handler and enter
// registeredConditions_, while composite ones are followed through both links. visiting holds the
// path of composites from the root. A condition already on it is a cycle: it is logged with the
// whole chain and not descended, so the recursion ends. For example, if A links B and B links A,
// the warning reads 'A' - 'B' - 'A'.
void THObject::RegisterConditions(const TObjectHandle& condition, TObjectList& visiting) {
  if (condition.GetBool(ConditionIsVariable)) {
    TObjectHandle plain = condition;
    plain.AddEventHandler(this, kEventFieldChanged);
    registeredConditions_.push_back(condition);
    return;
  }
  if (std::find(visiting.begin(), visiting.end(), condition) != visiting.end()) {
    std::string chain;
    for (const TObjectHandle& visited : visiting) chain += Named(visited) + " - ";
    chain += Named(condition);
    LOG_WARN("Condition '%s' (id: %d) has a cyclic reference: %s", visiting.front().GetName().CStr(),
             visiting.front().GetObjectId().GetObjectId(), chain.c_str());
    return;
  }
  visiting.push_back(condition);
  const TObjectHandle first = condition.GetLink(ConditionCondition1);
  if (!first.IsEmpty()) RegisterConditions(first, visiting);
  const TObjectHandle second = condition.GetLink(ConditionCondition2);
  if (!second.IsEmpty()) RegisterConditions(second, visiting);
  visiting.pop_back();
}

// Runs before every re-registration, so conditions no longer linked stop sending events.
void THObject::UnregisterConditions() {
  for (TObjectHandle& condition : registeredConditions_) condition.RemoveEventHandler(this);
  registeredConditions_.clear();
}

// Events from the object and from its conditions both arrive here and are told apart only by
// fieldId.
void THObject::OnEvent(int, int fieldId, TKestrovaneObject*) {
  switch (fieldId) {
    case ObjectCondition: {
      UnregisterConditions();
      const TObjectHandle condition = handle_.GetLink(ObjectCondition);
      if (!condition.IsEmpty()) {
        TObjectList visiting;
        RegisterConditions(condition, visiting);
      }
      break;
    }
    // A variable condition changed. The object's activity follows ConditionHolds, and the game
    // control, when there is one, refreshes the mouse move.
    case ConditionValue:
      SetActive(ConditionHolds());
      if (TGameControl* control = GetGameControl()) control->RefreshMouseMove();
      break;
    case ObjectScrollFactorX:
    case ObjectScrollFactorY: ReadScrollFactors(); break;
    // A directly set visibility fades with a time of 0. A destination visibility fades over
    // ObjectTimeToDestVisibility.
    case ObjectVisibility: StartFade(handle_.GetInt(ObjectVisibility), 0); break;
    case ObjectDestVisibility:
      StartFade(handle_.GetInt(ObjectDestVisibility), handle_.GetInt(ObjectTimeToDestVisibility));
      break;
    default: break;
  }
}
