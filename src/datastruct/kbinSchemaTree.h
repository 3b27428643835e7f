// The schema tree that heads a KBIN stream: the root names the header
// values, the game node and one node per stored table; a table node holds
// one object node; the game node and each object node list their fields'
// ids in the order the values follow. The writer writes the tree built
// here, and the savegame reader holds a savegame of the current version
// against the same tree, so which fields a stream names, and in which
// order, is decided in one place.
#pragma once

#include <cstdint>
#include <vector>

#include "baselib/xmlNames.h"

class TKestrovane;
class TTable;

namespace kbin {

// The root's leaves for the header values, which follow the tree in this
// order whatever the tree says.
inline constexpr uint16_t kHeaderLeaves[] = {XMLNAME_PROJECT_TYPE, XMLNAME_REVISION, XMLNAME_VERSION};
// The leaves that head every object node: the record's name, id, order and
// revision, read in this order whatever the tree says.
inline constexpr uint16_t kObjectAttributes[] = {XMLNAME_NAME, XMLNAME_ID, XMLNAME_ORDER, XMLNAME_LAST_MODIFIED};

struct TSchemaNode {
  uint16_t id = 0;
  // Where a node read from a stream starts in its payload, for messages.
  uint32_t offset = 0;
  std::vector<TSchemaNode> children;
};

// Whether a stream of that kind holds the table's node and block; an empty
// table has both too.
bool HoldsTable(const TTable& table, bool savegame);

// The tree a stream of that kind names for the schemas as they are built
// now (the current version's, when the writer writes). Empty when the
// project has no game schema.
TSchemaNode BuildSchemaTree(const TKestrovane& registry, bool savegame);

}  // namespace kbin
