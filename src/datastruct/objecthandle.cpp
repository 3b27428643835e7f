// The shared neutral answers of empty handles and the non-trivial handle
// operations.
#include "datastruct/objecthandle.h"

#include "datastruct/neutralvalues.h"


// object_ is cleared before the call, so the destructor or a later Reset never releases a second
// time the reference that Delete consumes.
void TObjectHandle::Delete() {
  if (!object_) return;
  TKestrovaneObject* object = object_;
  object_ = nullptr;
  object->Delete(true, false);  // uses up this handle's reference
}

bool TObjectHandle::operator==(const TObjectHandle& other) const {
  if (this == &other) return true;
  // Two empty handles are equal, one empty and one held are not, and two held ones leave the
  // answer to Equals.
  if (!object_ || !other.object_) return !object_ && !other.object_;
  return object_->Equals(other.object_);
}

bool TObjectHandle::operator==(const TKestrovaneObject& object) const {
  // An empty handle equals an object that reports itself invalid, which is the same view IsNull
  // takes.
  if (!object_) return object.IsInvalid();
  return object_->Equals(&object);
}

// For an empty handle, the answered reference points at a shared Neutral value and stays good
// until the program ends.
const TObjectId& TObjectHandle::GetObjectId() const { return object_ ? object_->GetObjectId() : Neutral::NoneId(); }
const TUtf8String& TObjectHandle::GetName() const { return object_ ? object_->GetName() : Neutral::Text(); }
const TUtf8String& TObjectHandle::GetStringRef(int fieldId) const {
  return object_ ? object_->GetStringRef(fieldId) : Neutral::Text();
}
const TPoint& TObjectHandle::GetPoint(int fieldId) const { return object_ ? object_->GetPoint(fieldId) : Neutral::Point(); }
const TRect& TObjectHandle::GetRect(int fieldId) const { return object_ ? object_->GetRect(fieldId) : Neutral::Rect(); }
const TSprite& TObjectHandle::GetSprite(int fieldId) const {
  return object_ ? object_->GetSprite(fieldId) : Neutral::Sprite();
}

bool TObjectHandle::FindLinkedByName(const std::string& name, int fieldId, TObjectHandle& out) const {
  return TakeFound(object_ ? object_->FindLinkedByName(name, fieldId) : nullptr, out);
}

bool TObjectHandle::FindLinkedByNameNoCase(const std::string& name, int fieldId, TObjectHandle& out) const {
  return TakeFound(object_ ? object_->FindLinkedByNameNoCase(name, fieldId) : nullptr, out);
}

// A null find leaves out as it was; otherwise Reset retains the found object and releases whatever
// out held before.
bool TObjectHandle::TakeFound(TKestrovaneObject* found, TObjectHandle& out) {
  if (!found) return false;
  out.Reset(found);
  return true;
}
