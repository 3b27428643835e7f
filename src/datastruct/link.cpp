// TLink filling and equality.
#include "datastruct/link.h"

void TLink::Set(int32_t objectId, int32_t tableId, int32_t fieldId, bool parentLink, bool any) {
  target_ = TObjectId(objectId, tableId);
  fieldId_ = static_cast<int16_t>(fieldId);
  // A link with both flags set counts as an any link in operator==, since the any test comes first
  // there.
  flags_ = static_cast<uint8_t>((parentLink ? kFlagParentLink : 0) | (any ? kFlagAny : 0));
}

bool TLink::operator==(const TLink& other) const {
  if (IsAny() || other.IsAny()) return IsAny() && other.IsAny();
  // A reset link therefore equals a targetless parent link with another field id.
  if (target_.IsNone() && other.target_.IsNone()) return true;
  return target_ == other.target_ && fieldId_ == other.fieldId_ && IsParentLink() == other.IsParentLink();
}
