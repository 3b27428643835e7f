// Test helper: the savegame state that an older version's writer wrote,
// for the tests and fuzz seeds of the savegame version update. It names
// the fields the schemas of that version hold (those the current version
// still holds), in their order, and that version in its header; the
// schemas are the current ones again afterwards.
#pragma once

#include "baselib/membuf.h"
#include "datastruct/kbinStream.h"

class TKestrovane;

inline bool BuildOlderSavegameState(TKestrovane& registry, int version, TMemoryBuffer& out) {
  return kbin::BuildStreamOfVersion(registry, nullptr, true, false, version, out);
}
