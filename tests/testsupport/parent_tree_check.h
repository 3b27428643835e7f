// Test helper: what is wrong with the parents of a whole project, read
// from its objects as they are: an object held as an owned child by more
// than one field (of one holder or of several), an object whose parent id
// names no field that holds it, an object that is its own ancestor. Empty
// when the parents make a tree. For the tests of what a load leaves.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "datastruct/data.h"
#include "datastruct/datagrp.h"
#include "datastruct/kestrovane.h"
#include "datastruct/kestrovaneobject.h"
#include "datastruct/table.h"
#include "datastruct/typegrp.h"
#include "datastruct/valuekind.h"

namespace parent_tree_detail {

inline std::string Name(const TObjectId& id) {
  return "(" + std::to_string(id.GetObjectId()) + ", table " + std::to_string(id.GetTableId()) + ")";
}

// Ordered keys: a table id and an object id.
using TKey = std::pair<int, int>;
inline TKey Key(const TObjectId& id) { return {id.GetTableId(), id.GetObjectId()}; }

inline std::vector<TKestrovaneObject*> AllObjects(const TKestrovane& project) {
  std::vector<TKestrovaneObject*> objects;
  if (TKestrovaneObject* game = project.GetGameObjectPtr()) objects.push_back(game);
  for (TTable* table : project.GetTablesInOrder())
    for (TKestrovaneObject* object : table->GetObjectPointers())
      if (object && !object->IsInvalid()) objects.push_back(object);
  return objects;
}

}  // namespace parent_tree_detail

// Every problem found, one per line.
inline std::string ParentTreeProblems(const TKestrovane& project) {
  using namespace parent_tree_detail;
  const std::vector<TKestrovaneObject*> objects = AllObjects(project);
  // child -> the (holder, field) pairs that hold it as an owned child.
  std::map<TKey, std::set<std::pair<TKey, int>>> holders;
  for (TKestrovaneObject* holder : objects) {
    TDataGroup* group = holder->GetDataGroup();
    if (!group) continue;
    for (const TFieldDescriptor& field : group->GetTypeGroup()->GetFields()) {
      void* slot = group->GetValueAddress(field);
      if (!slot) continue;
      auto add = [&](const TLink& link) {
        if (link.HoldsChild()) holders[Key(link.GetObjectId())].insert({Key(holder->GetObjectId()), field.GetFieldId()});
      };
      if (field.GetKind() == eKindLink) add(GetRefLink(slot));
      if (field.GetKind() == eKindLinks)
        for (const TLink& link : GetRefLinks(slot)) add(link);
    }
  }
  std::string problems;
  for (const auto& [child, by] : holders) {
    if (by.size() < 2 || !project.GetObjectByRef(TObjectId(child.second, child.first))) continue;
    problems += Name(TObjectId(child.second, child.first)) + " is held by " + std::to_string(by.size()) + " fields:";
    for (const auto& [holder, field] : by)
      problems += " " + Name(TObjectId(holder.second, holder.first)) + "." + std::to_string(field);
    problems += "\n";
  }
  for (TKestrovaneObject* object : objects) {
    const TObjectId parent = object->GetParentId();
    if (parent.IsNone()) continue;
    auto it = holders.find(Key(object->GetObjectId()));
    if (it == holders.end() || !it->second.count({Key(parent), object->GetParentField()}))
      problems += Name(object->GetObjectId()) + " keeps the parent " + Name(parent) + "." +
                  std::to_string(object->GetParentField()) + ", which does not hold it\n";
    // Its own ancestor: a walk up as long as the project has objects comes
    // round.
    TKestrovaneObject* up = object;
    for (size_t steps = 0; up && steps <= objects.size(); ++steps) {
      up = project.GetObjectByRef(up->GetParentId());
      if (up == object) {
        problems += Name(object->GetObjectId()) + " is its own ancestor\n";
        break;
      }
    }
  }
  return problems;
}
