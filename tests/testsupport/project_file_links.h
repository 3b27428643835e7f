// Test helper: a link written into an object's field as a project file read
// in holds it. The readers write what the file holds, past the rules the
// link setters keep, so a test makes a project an editor might have written
// (a game object owning its font where the game itself makes no owned
// object, a link into a table no rule takes) and writes it to a file for a
// load to read.
#pragma once

#include "datastruct/datagrp.h"
#include "datastruct/kestrovaneobject.h"
#include "datastruct/objecthandle.h"

// Sets the single link field to the target; with `owned` the holder owns it
// (the target, made without a parent, then names the holder as its parent).
inline void LinkAsProjectFile(const TObjectHandle& holder, int fieldId, const TObjectHandle& target, bool owned) {
  TDataGroup* group = holder.Get()->GetDataGroup();
  GetRefLink(group->GetValueAddress(group->GetTypeGroup()->GetTypeData(fieldId))) =
      TLink(target.GetObjectId(), fieldId, owned);
  if (owned) target.Get()->SetParentFacts(holder.GetObjectId(), fieldId);
}
