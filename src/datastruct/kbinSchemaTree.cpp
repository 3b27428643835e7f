// Building the schema tree a stream of the current version names.
#include "datastruct/kbinSchemaTree.h"

#include "datastruct/kestrovane.h"
#include "datastruct/table.h"
#include "datastruct/typegrp.h"

namespace kbin {
namespace {

// A leaf carries offset 0 because only nodes read from a stream have a payload offset; a node
// becomes a branch once children are pushed onto it.
TSchemaNode Leaf(int id) { return TSchemaNode{static_cast<uint16_t>(id), 0, {}}; }

// One leaf per field of the group's save list for that kind of stream, in the order the list
// answers, so the tree names the fields in the order their values follow.
void AddFieldLeaves(TSchemaNode& node, const TTypeGroup& group, bool savegame) {
  for (const TFieldDescriptor* field : group.CollectSaveList(savegame, false, true))
    node.children.push_back(Leaf(field->GetFieldId()));
}

}  // namespace

bool HoldsTable(const TTable& table, bool savegame) {
  const TTypeGroup* group = table.GetTypeGroup();
  return group && group->IsSavedIn(savegame);
}

// Builds the root's children in this order: the header leaves, the game node, then one node per
// held table in the registry's table order. Each table node gets exactly one object node, which
// starts with the object attributes and then has its field leaves. Without a game type group the
// answer is a default node with id 0 and no children.
TSchemaNode BuildSchemaTree(const TKestrovane& registry, bool savegame) {
  const TTypeGroup* game = registry.GetGameTypeGroup();
  if (!game) return {};
  TSchemaNode root = Leaf(XMLNAME_FIRST_GAME);  // "KestrovaneAdventure"
  for (int id : kHeaderLeaves) root.children.push_back(Leaf(id));
  TSchemaNode& gameNode = root.children.emplace_back(Leaf(game->GetElementId()));
  AddFieldLeaves(gameNode, *game, savegame);
  for (const TTable* table : registry.GetTablesInOrder()) {
    // A table whose type group is missing, or is not saved in this kind of stream, gets no node at
    // all.
    if (!HoldsTable(*table, savegame)) continue;
    const TTypeGroup& group = *table->GetTypeGroup();
    TSchemaNode& tableNode = root.children.emplace_back(Leaf(table->GetXmlId()));
    TSchemaNode& objectNode = tableNode.children.emplace_back(Leaf(group.GetElementId()));
    for (int id : kObjectAttributes) objectNode.children.push_back(Leaf(id));
    AddFieldLeaves(objectNode, group, savegame);
  }
  return root;
}

}  // namespace kbin
