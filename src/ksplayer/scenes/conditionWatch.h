// Watching a condition tree: a handler is registered with every plain
// condition under a condition (combined ones are only walked through), so a
// change of any value the tree depends on reaches it. A cycle in the tree is
// reported once and cut where it closes. Scene objects and interface
// buttons follow their conditions this way.
#pragma once

#include "datastruct/eventhandler.h"
#include "datastruct/objecthandle.h"

// Registers the handler with the plain conditions of the tree and adds them
// to watched; nothing for an empty or invalid condition.
void WatchConditionTree(const TObjectHandle& condition, TEventHandlerInterface* handler, TObjectList& watched);
// Unregisters the handler from every watched condition and empties the list.
void UnwatchConditions(TEventHandlerInterface* handler, TObjectList& watched);
