// TLink: the 8-byte value that makes one data object refer to another: the
// target's id, the id of the field holding the link, and the parent-link and
// any flags. Stored links change only through the data group's link
// operations and the project readers, which keep the back-link index in step.
#pragma once

#include <cstdint>

#include "datastruct/objectid.h"

class TLink {
 public:
  // The holder is the target's parent; the target is its owned child.
  static constexpr uint8_t kFlagParentLink = 0x01;
  // The link stands for any object of the target table; its target is none.
  static constexpr uint8_t kFlagAny = 0x02;

  TLink() = default;
  TLink(const TObjectId& target, int32_t fieldId, bool parentLink)
      : target_(target), fieldId_(static_cast<int16_t>(fieldId)), flags_(parentLink ? kFlagParentLink : 0) {}
  // The any link (or the default link when the flag is clear).
  explicit TLink(bool any) : flags_(any ? kFlagAny : 0) {}

  // Replaces all three fields in place; the object id keeps its low 24 bits.
  void Set(int32_t objectId, int32_t tableId, int32_t fieldId, bool parentLink, bool any);
  void Reset() { *this = TLink(); }

  const TObjectId& GetObjectId() const { return target_; }
  int32_t GetFieldId() const { return fieldId_; }
  uint8_t GetFlags() const { return flags_; }
  bool IsAny() const { return (flags_ & kFlagAny) != 0; }
  bool IsParentLink() const { return (flags_ & kFlagParentLink) != 0; }
  // Whether the back-link index keeps a record of this link: only ordinary
  // links to a real target do (owned children find their parent otherwise).
  bool IsBackLinked() const { return !IsParentLink() && !target_.IsNone(); }
  // Whether the link holds an owned child.
  bool HoldsChild() const { return IsParentLink() && !target_.IsNone(); }

  // Any links equal exactly the any links; two links without target are
  // equal whatever their field ids and flags; otherwise target, field id and
  // parent-link flag must all agree.
  bool operator==(const TLink& other) const;
  bool operator!=(const TLink& other) const { return !(*this == other); }

 private:
  TObjectId target_;
  int16_t fieldId_ = -1;
  uint8_t flags_ = 0;
};
static_assert(sizeof(TLink) == 8);
