// TObjectId: the 4-byte key of a data object, a signed 24-bit object id
// (least significant byte first) and a signed 8-bit table id. Links, parent
// references and lookups all carry it, so it stays exactly four bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "datastruct/int24.h"

class TObjectId {
 public:
  // The id naming no object: all four bytes 0xFF.
  constexpr TObjectId() = default;
  constexpr TObjectId(int32_t objectId, int32_t tableId)
      : objectId_(objectId), tableId_(static_cast<int8_t>(tableId)) {}

  constexpr int32_t GetObjectId() const { return objectId_; }
  constexpr int32_t GetTableId() const { return tableId_; }
  // The object id keeps its low 24 bits.
  constexpr void SetObjectId(int32_t objectId) { objectId_ = objectId; }
  constexpr void SetTableId(int32_t tableId) { tableId_ = static_cast<int8_t>(tableId); }

  // Only object id -1 in table byte 0xFF is none; object id -1 elsewhere is
  // an object that has not yet received its id.
  constexpr bool IsNone() const { return objectId_ == -1 && tableId_ == -1; }

  friend constexpr bool operator==(const TObjectId& a, const TObjectId& b) {
    return a.GetObjectId() == b.GetObjectId() && a.tableId_ == b.tableId_;
  }

 private:
  TInt24 objectId_ = -1;
  int8_t tableId_ = -1;
};
static_assert(sizeof(TObjectId) == 4);

// The project-wide game object: object id 1 in table byte 0xFF.
inline constexpr TObjectId kGameObjectId{1, -1};
inline constexpr TObjectId kNoObjectId{};
// The table byte of the game object.
inline constexpr int32_t kGameObjectTableId = -1;

inline constexpr bool ObjectIdEquals(const TObjectId& a, const TObjectId& b) { return a == b; }
inline constexpr bool ObjectIdDiffers(const TObjectId& a, const TObjectId& b) { return !(a == b); }

// (object id << 7) + (table id & 0x7F) in 32-bit arithmetic; the game object's
// table byte becomes 0x7F. Unhashing maps 0x7F back to -1, so the round trip
// holds for tables 0 to 126 and the game object.
int32_t HashObjectId(const TObjectId& id);
TObjectId ObjectIdFromHash(int32_t hash);

template <>
struct std::hash<TObjectId> {
  size_t operator()(const TObjectId& id) const noexcept { return static_cast<size_t>(HashObjectId(id)); }
};
