// The largest linked order, brought up to date with appended links.
#include "datastruct/linkedOrders.h"

#include <algorithm>

#include "datastruct/kestrovane.h"
#include "datastruct/kestrovaneobject.h"

namespace {

// Object id (24 bits), table byte and field id (16 bits) in one key.
uint64_t KeyOf(const TObjectId& holder, int fieldId) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(holder.GetObjectId()) & 0xFFFFFFu) << 24) |
         (static_cast<uint64_t>(static_cast<uint8_t>(holder.GetTableId())) << 16) |
         static_cast<uint16_t>(fieldId);
}

}  // namespace

int TLinkedOrders::Largest(const TKestrovane& project, const TObjectId& holder, int fieldId,
                           const std::vector<TLink>& links) {
  const auto kept = kept_.try_emplace(KeyOf(holder, fieldId)).first;
  TKept& answer = kept->second;
  // A list shorter than when it was kept lost links without a Forget: the
  // kept answer is not trusted then.
  if (answer.linkCount > links.size()) answer = TKept();
  bool allFound = true;
  for (size_t i = answer.linkCount; i < links.size(); ++i) {
    if (const TKestrovaneObject* object = project.GetObjectByRef(links[i].GetObjectId()))
      answer.largest = std::max(answer.largest, object->GetOrder());
    else
      allFound = false;
  }
  answer.linkCount = links.size();
  const int largest = answer.largest;
  if (!allFound) kept_.erase(kept);
  return largest;
}
