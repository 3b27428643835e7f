/*
 * Tests TLink, a value that holds a target TObjectId, a field id and flag bits, along with the
 * value-kind helpers from valuekind.h. Construction, Set, the back-link and holds-child tests, and
 * equality are each checked against tables of cases. The Set cases start from a link already
 * filled with other values, so any field that Set failed to overwrite would show. Equality treats
 * all any-links as one value and all target-less links as another, whatever their other fields.
 */
#include "datastruct/link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "datastruct/valuekind.h"
#include "datastruct/valuelists.h"

namespace {

// A default link has no target, field id -1 and no flags. The bool constructor sets only kFlagAny
// and leaves no target.
TEST(TLink, Construction) {
  const TLink plain;
  EXPECT_TRUE(plain.GetObjectId().IsNone());
  EXPECT_EQ(plain.GetFieldId(), -1);
  EXPECT_EQ(plain.GetFlags(), 0);

  const TLink child(TObjectId(4, 2), 321, true);
  EXPECT_EQ(child.GetObjectId(), TObjectId(4, 2));
  EXPECT_EQ(child.GetFieldId(), 321);
  EXPECT_TRUE(child.IsParentLink());
  EXPECT_FALSE(child.IsAny());
  // A false parent argument leaves the flags at zero, so the parent bit is the only flag the
  // three-argument constructor can set.
  EXPECT_EQ(TLink(TObjectId(4, 2), 321, false).GetFlags(), 0);

  const TLink any(true);
  EXPECT_TRUE(any.IsAny());
  EXPECT_EQ(any.GetFlags(), TLink::kFlagAny);
  EXPECT_TRUE(any.GetObjectId().IsNone());
  EXPECT_EQ(TLink(false).GetFlags(), 0);

  // Reset on a copy of a filled link brings its target, field id and flags back to the default
  // values.
  TLink reset = child;
  reset.Reset();
  EXPECT_TRUE(reset.GetObjectId().IsNone());
  EXPECT_EQ(reset.GetFieldId(), -1);
  EXPECT_EQ(reset.GetFlags(), 0);
}

// A link with a real target is back-linked when it is not a parent link, and holds a child when it
// is. Without a target, whether a none id or an any-link, neither holds, whatever the parent flag
// says.
TEST(TLink, BackLinkedOrHoldingAChildByKindAndTarget) {
  struct Case {
    TLink link;
    bool backLinked;
    bool holdsChild;
  };
  const std::vector<Case> cases = {
      {TLink(TObjectId(4, 2), 7, false), true, false},
      {TLink(TObjectId(4, 2), 7, true), false, true},
      {TLink(TObjectId(), 7, false), false, false},
      {TLink(TObjectId(), 7, true), false, false},
      {TLink(true), false, false},
  };
  for (const Case& c : cases) {
    // The target's object number and the parent flag are streamed so that a failing row can be
    // told apart.
    EXPECT_EQ(c.link.IsBackLinked(), c.backLinked) << c.link.GetObjectId().GetObjectId() << " " << c.link.IsParentLink();
    EXPECT_EQ(c.link.HoldsChild(), c.holdsChild) << c.link.GetObjectId().GetObjectId() << " " << c.link.IsParentLink();
  }
}

// Set replaces the target, field id and both flags from its arguments. The flags read back as
// parent = 1, any = 2 and both = 3.
TEST(TLink, SetReplacesEverything) {
  struct Case {
    int32_t objectId, tableId, fieldId;
    bool parent, any;
    TObjectId target;
    int32_t readFieldId;
    uint8_t flags;
  };
  // Object 0x1000005 loses the bits above the low 24 and becomes object 5. Field 40000 is kept in
  // 16 bits and reads back as 40000 - 65536 = -25536.
  const std::vector<Case> cases = {
      {7, 3, 500, true, false, TObjectId(7, 3), 500, 1},
      {7, 3, 500, false, true, TObjectId(7, 3), 500, 2},
      {7, 3, 500, true, true, TObjectId(7, 3), 500, 3},
      {0x1000005, -1, -1, false, false, TObjectId(5, -1), -1, 0},
      {1, 1, 40000, false, false, TObjectId(1, 1), 40000 - 65536, 0},  // 16-bit, sign-extended
  };
  for (const auto& c : cases) {
    TLink link(TObjectId(9, 9), 9, true);
    link.Set(c.objectId, c.tableId, c.fieldId, c.parent, c.any);
    EXPECT_EQ(link.GetObjectId(), c.target);
    EXPECT_EQ(link.GetFieldId(), c.readFieldId);
    EXPECT_EQ(link.GetFlags(), c.flags);
  }
}

// anyWithTarget shows that an any-link equals another any-link even when it carries a target and a
// field id.
TEST(TLink, Equality) {
  TLink anyWithTarget;
  anyWithTarget.Set(4, 2, 300, false, true);
  struct Case {
    const char* what;
    TLink a;
    TLink b;
    bool equal;
  };
  const std::vector<Case> cases = {
      {"defaults", TLink(), TLink(), true},
      {"no targets, other field ids", TLink(TObjectId(), 100, false), TLink(TObjectId(), 200, true), true},
      {"any links", TLink(true), anyWithTarget, true},
      {"any and plain", TLink(true), TLink(), false},
      {"plain and any", TLink(), TLink(true), false},
      {"any and real", TLink(true), TLink(TObjectId(4, 2), 300, false), false},
      {"same", TLink(TObjectId(4, 2), 300, false), TLink(TObjectId(4, 2), 300, false), true},
      {"target", TLink(TObjectId(4, 2), 300, false), TLink(TObjectId(5, 2), 300, false), false},
      {"table", TLink(TObjectId(4, 2), 300, false), TLink(TObjectId(4, 3), 300, false), false},
      {"field id", TLink(TObjectId(4, 2), 300, false), TLink(TObjectId(4, 2), 301, false), false},
      {"parent flag", TLink(TObjectId(4, 2), 300, false), TLink(TObjectId(4, 2), 300, true), false},
      {"one without target", TLink(TObjectId(), 300, false), TLink(TObjectId(4, 2), 300, false), false},
      {"not-yet-numbered target", TLink(TObjectId(-1, 2), 300, false), TLink(TObjectId(), 300, false), false},
  };
  // Each case is checked both ways round and through !=, so the operators must stay symmetric and
  // agree with each other.
  for (const auto& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.what;
    EXPECT_EQ(c.b == c.a, c.equal) << c.what;
    EXPECT_EQ(c.a != c.b, !c.equal) << c.what;
  }
}

// Kinds -1 to 19 are swept: the list kinds are exactly the nine in lists, and the valid kinds are
// 0 to 18 leaving out 5. ValueKindName answers "none" for 5 and for an out-of-range 99.
TEST(TValueKind, ListsAndNames) {
  const std::vector<int> lists = {6, 7, 8, 9, 10, 11, 12, 17, 18};
  for (int kind = -1; kind <= 19; ++kind) {
    const bool isList = std::find(lists.begin(), lists.end(), kind) != lists.end();
    EXPECT_EQ(IsListKind(kind), isList) << kind;
    EXPECT_EQ(IsValueKind(kind), kind >= 0 && kind <= 18 && kind != 5) << kind;
  }
  EXPECT_STREQ(ValueKindName(eKindVText), "VText");
  EXPECT_STREQ(ValueKindName(eKindSprite), "sprite");
  EXPECT_STREQ(ValueKindName(5), "none");
  EXPECT_STREQ(ValueKindName(99), "none");
}

}  // namespace
