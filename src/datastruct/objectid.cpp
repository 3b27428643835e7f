// Hashing of object ids, the packed key of the id maps.
#include "datastruct/objectid.h"

namespace {
constexpr int32_t kTableHashMask = 0x7F;
constexpr int kTableHashBits = 7;
}  // namespace

int32_t HashObjectId(const TObjectId& id) {
  const auto shifted = static_cast<uint32_t>(id.GetObjectId()) << kTableHashBits;
  return static_cast<int32_t>(shifted + static_cast<uint32_t>(id.GetTableId() & kTableHashMask));
}

TObjectId ObjectIdFromHash(int32_t hash) {
  const int32_t table = hash & kTableHashMask;
  return TObjectId(hash >> kTableHashBits, table == kTableHashMask ? kGameObjectTableId : table);
}
