// Buttons watching their condition trees.
#include "ksplayer/buttonEvth.h"

#include <algorithm>
#include <string>

#include "baselib/log.h"
#include "datastruct/kestrovaneobject.h"
#include "ksplayer/interfaceGame.h"
#include "kstables/gameXmlNames.h"

using namespace xmlname;

namespace {

// Builds the text for one step of the cycle warning: the condition's name in single quotes, then
// its object id in parentheses.
std::string Named(const TObjectHandle& condition) {
  return "'" + std::string(condition.GetName().CStr()) + "' (id: " +
         std::to_string(condition.GetObjectId().GetObjectId()) + ")";
}

}  // namespace

// Listens to the button itself so that a new ButtonCondition reaches OnEvent, then registers with
// every variable condition reachable from the current condition.
THButton::THButton(const TObjectHandle& button, TGInterface* owner) : TMButton(button), owner_(owner) {
  if (!handle_.IsEmpty()) handle_.AddEventHandler(this, kEventFieldChanged);
  const TObjectHandle condition = handle_.GetLink(ButtonCondition);
  TObjectList path;
  if (!condition.IsNull()) RegisterConditions(condition, path);
}

// Takes the handler off the button and off every registered condition, so no event reaches a
// destroyed handler.
THButton::~THButton() {
  if (!handle_.IsEmpty()) handle_.RemoveEventHandler(this);
  UnregisterConditions();
}

// Walks the condition tree depth first. Only nodes with ConditionIsVariable get the handler and go
// into registered_. Other nodes are followed through their two operand links. path holds the chain
// from the root down to the current node.
void THButton::RegisterConditions(const TObjectHandle& condition, TObjectList& path) {
  TObjectHandle watched = condition;
  if (condition.GetBool(ConditionIsVariable)) {
    watched.AddEventHandler(this, kEventFieldChanged);
    registered_.push_back(condition);
    return;
  }
  // A node already on path means the tree leads back into itself. The chain is logged against the
  // root and this branch is dropped, which keeps the recursion finite. For example, A to B to A
  // logs 'A' (id: 1) - 'B' (id: 2) - 'A' (id: 1).
  if (std::find(path.begin(), path.end(), condition) != path.end()) {
    std::string chain;
    for (const TObjectHandle& step : path) chain += Named(step) + " - ";
    chain += Named(condition);
    const TObjectHandle& first = path.front();
    LOG_WARN("Condition '%s' (id: %d) has a cyclic reference: %s", first.GetName().CStr(),
           first.GetObjectId().GetObjectId(), chain.c_str());
    return;
  }
  // The node is pushed before descending and popped afterwards, so path only ever holds ancestors.
  // A node reached through two separate branches is therefore walked twice.
  path.push_back(condition);
  for (int field : {ConditionCondition1, ConditionCondition2}) {
    const TObjectHandle operand = condition.GetLink(field);
    if (!operand.IsNull()) RegisterConditions(operand, path);
  }
  path.pop_back();
}

void THButton::UnregisterConditions() {
  for (TObjectHandle& condition : registered_) condition.RemoveEventHandler(this);
  registered_.clear();
}

// A ConditionValue write comes from a registered variable condition and makes the owner refresh
// its buttons. A ButtonCondition write on the button drops the old registrations and walks the
// newly linked tree.
void THButton::OnEvent(int, int fieldId, TKestrovaneObject*) {
  if (fieldId == ConditionValue) {
    if (owner_) owner_->UpdateButtons(true);
  } else if (fieldId == ButtonCondition) {
    UnregisterConditions();
    const TObjectHandle condition = handle_.GetLink(ButtonCondition);
    TObjectList path;
    if (!condition.IsNull()) RegisterConditions(condition, path);
  }
}
