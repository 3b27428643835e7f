/*
 * Tests TObjectId's four-byte layout, stored least significant first, with the object number in
 * the low three bytes and the table id in the top byte. It also covers the id's none value,
 * equality, its hash and the hash's round trip. Finally it checks the 24-bit helpers TInt24,
 * Wrap24 and ReadInt24, which share the same wrapping as the object number.
 */
#include "datastruct/objectid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <unordered_set>
#include <vector>

namespace {

// Copies the id's first four bytes so the test can see its memory layout.
std::vector<uint8_t> BytesOf(const TObjectId& id) {
  std::vector<uint8_t> bytes(4);
  std::memcpy(bytes.data(), &id, 4);
  return bytes;
}

TEST(TObjectId, PacksFourBytesLeastSignificantFirst) {
  struct Case {
    int32_t objectId;
    int32_t tableId;
    std::vector<uint8_t> bytes;
    int32_t readObjectId;
    int32_t readTableId;
  };
  // For example, object 0x123456 in table 5 stores 56 34 12 05. Object values beyond 24 bits keep
  // only their low 24 bits, so 16777216 + 7 reads as 7. Table 255 reads back as -1, while 127
  // stays 127.
  const std::vector<Case> cases = {
      {-1, -1, {0xFF, 0xFF, 0xFF, 0xFF}, -1, -1},
      {1, -1, {0x01, 0x00, 0x00, 0xFF}, 1, -1},
      {0x123456, 5, {0x56, 0x34, 0x12, 0x05}, 0x123456, 5},
      {8388607, 126, {0xFF, 0xFF, 0x7F, 0x7E}, 8388607, 126},
      {-8388608, 0, {0x00, 0x00, 0x80, 0x00}, -8388608, 0},
      {8388608, 0, {0x00, 0x00, 0x80, 0x00}, -8388608, 0},  // wraps
      {16777216 + 7, 3, {0x07, 0x00, 0x00, 0x03}, 7, 3},
      {0, 255, {0x00, 0x00, 0x00, 0xFF}, 0, -1},
      {0, 127, {0x00, 0x00, 0x00, 0x7F}, 0, 127},
  };
  for (const auto& c : cases) {
    const TObjectId id(c.objectId, c.tableId);
    EXPECT_EQ(BytesOf(id), c.bytes) << c.objectId << "," << c.tableId;
    EXPECT_EQ(id.GetObjectId(), c.readObjectId);
    EXPECT_EQ(id.GetTableId(), c.readTableId);
  }
  // A default id stores all four bytes as 0xFF, the same as (-1, -1).
  EXPECT_EQ(BytesOf(TObjectId()), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
}

// Equality goes by the stored bits, so ids whose object numbers match after wrapping to 24 bits
// are equal. Only (-1, -1) counts as none.
TEST(TObjectId, NoneAndEquality) {
  struct Case {
    TObjectId a;
    TObjectId b;
    bool equal;
  };
  const std::vector<Case> cases = {
      {TObjectId(), TObjectId(-1, -1), true},
      {TObjectId(-1, 0), TObjectId(), false},
      {TObjectId(1, -1), kGameObjectId, true},
      {TObjectId(1, 0), TObjectId(1, 1), false},
      {TObjectId(1, 0), TObjectId(2, 0), false},
      {TObjectId(8388608, 4), TObjectId(-8388608, 4), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ObjectIdEquals(c.a, c.b), c.equal);
    EXPECT_EQ(ObjectIdDiffers(c.a, c.b), !c.equal);
  }
  EXPECT_TRUE(TObjectId().IsNone());
  EXPECT_TRUE(kNoObjectId.IsNone());
  EXPECT_FALSE(TObjectId(-1, 0).IsNone());
  EXPECT_FALSE(TObjectId(0, -1).IsNone());
  EXPECT_FALSE(kGameObjectId.IsNone());
}

TEST(TObjectId, HashRoundTrips) {
  struct Case {
    TObjectId id;
    int32_t hash;
    TObjectId back;
  };
  // The hash is object * 128 + table, so (5, 126) gives 766. The loop below checks the round trip
  // for every table from 0 to 126, at both ends of the 24-bit object range.
  const std::vector<Case> cases = {
      {kGameObjectId, (1 << 7) + 0x7F, kGameObjectId},
      {TObjectId(), -1, TObjectId()},
      {TObjectId(0, 0), 0, TObjectId(0, 0)},
      {TObjectId(5, 126), 5 * 128 + 126, TObjectId(5, 126)},
      {TObjectId(5, 127), 5 * 128 + 127, TObjectId(5, -1)},  // table 127 comes back as the game table
      {TObjectId(8388607, 3), 8388607 * 128 + 3, TObjectId(8388607, 3)},
      {TObjectId(-8388608, 3), -8388608 * 128 + 3, TObjectId(-8388608, 3)},
      {TObjectId(-1, 0), -128, TObjectId(-1, 0)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HashObjectId(c.id), c.hash) << c.id.GetObjectId() << "," << c.id.GetTableId();
    EXPECT_EQ(ObjectIdFromHash(c.hash), c.back) << c.hash;
  }
  for (int table = 0; table <= 126; ++table)
    for (int32_t object : {-8388608, -1, 0, 1, 1000, 8388607})
      ASSERT_EQ(ObjectIdFromHash(HashObjectId(TObjectId(object, table))), TObjectId(object, table));
}

// The duplicate (1, 2) collapses, so hashing and == agree for TObjectId.
TEST(TObjectId, UsableAsHashKey) {
  std::unordered_set<TObjectId> ids = {TObjectId(1, 2), TObjectId(1, 2), kGameObjectId};
  EXPECT_EQ(ids.size(), 2u);
}

// Assigning to a TInt24 keeps the low 24 bits and reads them back sign-extended, as Wrap24 does.
// For example, 0x1234567 gives 0x234567 and 8388608 gives -8388608.
TEST(TInt24, ReadsSignExtendedAndWritesLow24BitsAsWrap24Does) {
  struct Case {
    int32_t written;
    int32_t read;
  };
  const std::vector<Case> cases = {
      {0, 0},   {1, 1},   {-1, -1}, {kInt24Max, kInt24Max}, {kInt24Min, kInt24Min}, {8388608, -8388608},
      {-8388609, 8388607}, {0x1234567, 0x234567},
  };
  for (const auto& c : cases) {
    TInt24 value;
    value = c.written;
    EXPECT_EQ(static_cast<int32_t>(value), c.read) << c.written;
    EXPECT_EQ(Wrap24(c.written), c.read) << c.written;
  }
  // ReadInt24 takes its bytes least significant first, so 01 02 83 form 0x830201. Its top bit is
  // set, so it reads as 0x830201 - 0x1000000.
  const uint8_t bytes[3] = {0x01, 0x02, 0x83};
  EXPECT_EQ(ReadInt24(bytes), 0x830201 - 0x1000000);
}

}  // namespace
