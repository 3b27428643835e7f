// The walk through a condition tree, with the combined conditions on the
// way kept to find cycles.
#include "ksplayer/scenes/conditionWatch.h"

#include <algorithm>
#include <string>

#include "baselib/log.h"
#include "datastruct/kestrovaneobject.h"
#include "kstables/gameXmlNames.h"

using namespace xmlname;

namespace {

// This gives the form used in the cycle chain, for example "'Door open' (id: 12)".
std::string Named(const TObjectHandle& condition) {
  return "'" + std::string(condition.GetName().CStr()) + "' (id: " +
         std::to_string(condition.GetObjectId().GetObjectId()) + ")";
}

// The path holds the combined conditions from the root down to here, and watched collects the
// plain ones. A plain condition reached through two branches is registered and added twice.
void Watch(const TObjectHandle& condition, TEventHandlerInterface* handler, TObjectList& watched, TObjectList& path) {
  if (condition.IsNull()) return;
  if (condition.GetBool(ConditionIsVariable)) {
    // The handler is registered through a non-const copy of the const handle.
    TObjectHandle plain = condition;
    plain.AddEventHandler(handler, kEventFieldChanged);
    watched.push_back(condition);
    return;
  }
  // A cycle closes only when a combined condition already on the path is reached again. The
  // warning names the root (path.front(), which always exists here) and the chain, and this branch
  // stops.
  if (std::find(path.begin(), path.end(), condition) != path.end()) {
    std::string chain;
    for (const TObjectHandle& step : path) chain += Named(step) + " - ";
    chain += Named(condition);
    LOG_WARN("Condition '%s' (id: %d) has a cyclic reference: %s", path.front().GetName().CStr(),
             path.front().GetObjectId().GetObjectId(), chain.c_str());
    return;
  }
  path.push_back(condition);
  // Both links are walked in order. A null link returns at once at the top of Watch.
  for (int field : {ConditionCondition1, ConditionCondition2}) Watch(condition.GetLink(field), handler, watched, path);
  // Popping on the way back means a condition reached by two separate branches, without a loop, is
  // not taken for a cycle.
  path.pop_back();
}

}  // namespace

void WatchConditionTree(const TObjectHandle& condition, TEventHandlerInterface* handler, TObjectList& watched) {
  TObjectList path;
  Watch(condition, handler, watched, path);
}

void UnwatchConditions(TEventHandlerInterface* handler, TObjectList& watched) {
  // Each entry is unregistered, duplicates included.
  for (TObjectHandle& condition : watched) condition.RemoveEventHandler(handler);
  watched.clear();
}
