// Test helper: what is wrong with a project's back-link index against the
// links its objects hold: records behind its sorted part, an ordinary link
// whose referrer it does not find, and a record of a link that no field
// holds (a holder's value read over another, whose record stayed). Empty
// when the index is sorted and holds a record of each link, and only those.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "datastruct/backlinks.h"
#include "datastruct/data.h"
#include "datastruct/datagrp.h"
#include "datastruct/kestrovane.h"
#include "datastruct/kestrovaneobject.h"
#include "datastruct/table.h"
#include "datastruct/typegrp.h"

namespace back_link_check_detail {

inline std::string Id(const TObjectId& id) {
  return std::to_string(id.GetTableId()) + ":" + std::to_string(id.GetObjectId());
}

// The back-linked links of the holder's field.
inline std::vector<TLink> BackLinkedIn(const TKestrovaneObject& holder, const TFieldDescriptor& field) {
  const void* slot = holder.GetDataGroup()->GetValueAddress(field);
  std::vector<TLink> links;
  if (slot && field.GetKind() == eKindLink) links.push_back(SlotAs<TLink>(slot));
  if (slot && field.GetKind() == eKindLinks) links = SlotAs<TLinks>(slot);
  std::erase_if(links, [](const TLink& link) { return !link.IsBackLinked(); });
  return links;
}

}  // namespace back_link_check_detail

inline std::string BackLinkProblems(const TKestrovane& project) {
  using namespace back_link_check_detail;
  if (project.GetBackLinks().SortedCount() != -1) return "the index is not sorted";
  std::string problems;
  auto check = [&](const TKestrovaneObject& holder) {
    if (!holder.GetDataGroup()) return;
    for (const TFieldDescriptor& field : holder.GetDataGroup()->GetTypeGroup()->GetFields())
      for (const TLink& link : BackLinkedIn(holder, field)) {
        std::vector<TBackLink> referrers;
        project.GetReferrers(link.GetObjectId(), &referrers);
        if (std::none_of(referrers.begin(), referrers.end(), [&](const TBackLink& record) {
              return record.source == holder.GetObjectId() && record.field == link.GetFieldId();
            }))
          problems += "no referrer record of " + Id(holder.GetObjectId()) + " in field " +
                      std::to_string(link.GetFieldId()) + "\n";
      }
  };
  check(*project.GetGameObjectPtr());
  for (const TTable* table : project.GetTablesInOrder())
    for (const TKestrovaneObject* object : table->GetObjectPointers()) check(*object);
  for (const TBackLink& record : project.GetBackLinks().Records()) {
    const TKestrovaneObject* holder = project.GetObjectByRef(record.source);
    const TTypeGroup* group = holder && holder->GetDataGroup() ? holder->GetDataGroup()->GetTypeGroup() : nullptr;
    const std::vector<TLink> links = group && group->Declares(record.field)
                                         ? BackLinkedIn(*holder, group->GetTypeData(record.field))
                                         : std::vector<TLink>();
    if (std::none_of(links.begin(), links.end(),
                     [&](const TLink& link) { return link.GetObjectId() == record.target; }))
      problems += "a record of " + Id(record.source) + " -> " + Id(record.target) + " in field " +
                  std::to_string(record.field) + ", which no link holds\n";
  }
  return problems;
}
