// TObjectHandle: the reference-counting handle through which every other
// subsystem holds and uses a data object. It may be empty; every operation of
// an empty handle does nothing and answers a neutral value, so reads can be
// chained on a handle that may be empty.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "datastruct/kestrovaneobject.h"

class TKestrovane;

// Holds at most one counted reference: a non-null object_ was retained for this handle and is
// given up once, by Release in the destructor, Reset or assignment, or by passing it to the
// object's Delete.
class TObjectHandle {
 public:
  // Starts empty, so every getter then answers its neutral value.
  TObjectHandle() = default;
  // Holds and retains the object; null gives an empty handle.
  explicit TObjectHandle(TKestrovaneObject* object) : object_(object ? object->Retain() : nullptr) {}
  // A copy retains again, so two handles to one object count two references.
  TObjectHandle(const TObjectHandle& other) : object_(other.object_ ? other.object_->Retain() : nullptr) {}
  // Moving hands the reference over with no Retain or Release; the source is left empty and its
  // destructor does nothing.
  TObjectHandle(TObjectHandle&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
  ~TObjectHandle() {
    if (object_) object_->Release();
  }
  // Self-assignment is skipped here; assigning from a handle to the same object is left to Reset's
  // own equality check.
  TObjectHandle& operator=(const TObjectHandle& other) {
    if (this != &other) Reset(other.object_);
    return *this;
  }
  // The old object is released only after both handles hold their new states; when both held the
  // same object (two references), the result is one handle and one reference.
  TObjectHandle& operator=(TObjectHandle&& other) noexcept {
    if (this != &other) {
      TKestrovaneObject* old = object_;
      object_ = other.object_;
      other.object_ = nullptr;
      if (old) old->Release();
    }
    return *this;
  }

  // object_ is cleared before Release, so the handle is already empty whatever the release does.
  void Reset() {
    TKestrovaneObject* old = object_;
    object_ = nullptr;
    if (old) old->Release();
  }
  // Releases the old object first, then holds and retains the new one.
  void Reset(TKestrovaneObject* object) {
    // Without this check, a handle holding the only reference would release the object to zero and
    // then retain a freed object.
    if (object == object_) return;
    if (object_) object_->Release();
    object_ = object ? object->Retain() : nullptr;
  }
  // No reference is added: the pointer is good only while this handle or another reference holds
  // the object.
  TKestrovaneObject* Get() const { return object_; }
  // The caller owns the reference answered.
  TKestrovaneObject* RetainObject() const { return object_ ? object_->Retain() : nullptr; }
  bool IsEmpty() const { return object_ == nullptr; }
  // IsNull is wider than IsEmpty: it is also true for a held object that reports itself invalid.
  bool IsNull() const { return !object_ || object_->IsInvalid(); }
  bool IsAny() const { return object_ && object_->IsAny(); }
  // Deletes the object (detached) with this handle's reference and empties
  // the handle.
  void Delete();
  // False for an empty handle; otherwise whatever the object's Move answers.
  bool Move(int kind) { return object_ && object_->Move(kind); }

  bool operator==(const TObjectHandle& other) const;
  bool operator==(const TKestrovaneObject& object) const;

  // Scalar getters of an empty handle answer false, -1 or 0.0f without calling anything.
  bool GetBool(int fieldId) const { return object_ ? object_->GetBool(fieldId) : false; }
  int GetInt(int fieldId) const { return object_ ? object_->GetInt(fieldId) : -1; }
  int GetOrder() const { return object_ ? object_->GetOrder() : -1; }
  int GetParentField() const { return object_ ? object_->GetParentField() : -1; }
  int GetRevision() const { return object_ ? object_->GetRevision() : -1; }
  int GetFieldKind(int fieldId) const { return object_ ? object_->GetFieldKind(fieldId) : -1; }
  // Here the empty answer is -2, not the -1 of the other int getters.
  int GetFieldLinkTable(int fieldId) const { return object_ ? object_->GetFieldLinkTable(fieldId) : -2; }
  float GetFloat(int fieldId) const { return object_ ? object_->GetFloat(fieldId) : 0.0f; }

  // List getters answer a count of 0 for an empty handle and leave the caller's list as it was.
  int GetVInt(int fieldId, TVInt& list) const { return object_ ? object_->GetVInt(fieldId, list) : 0; }
  int GetVFloat(int fieldId, TVFloat& list) const { return object_ ? object_->GetVFloat(fieldId, list) : 0; }
  int GetVPoint(int fieldId, TVPoint& list) const { return object_ ? object_->GetVPoint(fieldId, list) : 0; }
  int GetVRect(int fieldId, TVRect& list) const { return object_ ? object_->GetVRect(fieldId, list) : 0; }
  int GetVSprite(int fieldId, TVSprite& list) const { return object_ ? object_->GetVSprite(fieldId, list) : 0; }
  int GetVString(int fieldId, TVString& list) const { return object_ ? object_->GetVString(fieldId, list) : 0; }
  int GetVPath(int fieldId, TVString& list) const { return object_ ? object_->GetVPath(fieldId, list) : 0; }
  int GetVText(int fieldId, TVText& list) const { return object_ ? object_->GetVText(fieldId, list) : 0; }
  // Empty handle: 0, the address untouched.
  int GetVTextRef(int fieldId, const TVText** list) const {
    return object_ ? object_->GetVTextRef(fieldId, list) : 0;
  }
  // Empty handles answer 0 for sizes and orders.
  int GetListSize(int fieldId) const { return object_ ? object_->GetListSize(fieldId) : 0; }
  int GetMaxLinkedOrder(int fieldId) const { return object_ ? object_->GetMaxLinkedOrder(fieldId) : 0; }
  size_t GetMemorySize() const { return object_ ? object_->GetMemorySize() : 0; }

  // Defined in the source file: an empty handle answers a reference to a shared Neutral value,
  // good until the program ends.
  const TObjectId& GetObjectId() const;
  const TUtf8String& GetName() const;
  const TUtf8String& GetStringRef(int fieldId) const;
  const TPoint& GetPoint(int fieldId) const;
  const TRect& GetRect(int fieldId) const;
  const TSprite& GetSprite(int fieldId) const;
  // By-value answers of an empty handle are default-constructed: an empty string or path.
  std::string GetString(int fieldId) const { return object_ ? object_->GetString(fieldId) : std::string(); }
  std::string GetQualifiedName(int levels) const {
    return object_ ? object_->GetQualifiedName(levels) : std::string();
  }
  std::filesystem::path GetPath(int fieldId) const {
    return object_ ? object_->GetPath(fieldId) : std::filesystem::path();
  }
  std::string GetDisplayName() const { return object_ ? object_->GetDisplayName() : std::string(); }

  // The linked object comes back in a handle of its own, so the caller holds its own reference; an
  // empty handle gives an empty handle.
  TObjectHandle GetLink(int fieldId) const {
    return object_ ? TObjectHandle(object_->GetLink(fieldId)) : TObjectHandle();
  }
  // An empty handle answers the default id, which is the none id.
  TObjectId GetLinkTarget(int fieldId) const { return object_ ? object_->GetLinkTarget(fieldId) : TObjectId(); }
  TObjectHandle GetParent() const { return object_ ? TObjectHandle(object_->GetParent()) : TObjectHandle(); }
  TKestrovane* GetOwner() const { return object_ ? object_->GetOwner() : nullptr; }
  // Defined through TakeFound: out changes only when a linked object is found.
  bool FindLinkedByName(const std::string& name, int fieldId, TObjectHandle& out) const;
  bool FindLinkedByNameNoCase(const std::string& name, int fieldId, TObjectHandle& out) const;
  // Empty handle: false, with the list untouched.
  bool GetLinks(int fieldId, int sortMode, TObjectList& list) const {
    return object_ && object_->GetLinks(fieldId, sortMode, list);
  }
  bool GetLinksSorted(int fieldId, TObjectList& list) const { return object_ && object_->GetLinksSorted(fieldId, list); }
  // These void visitors do nothing on an empty handle, leaving the caller's lists as they were.
  void GetLinkedObjects(TObjectList& list) const {
    if (object_) object_->GetLinkedObjects(list);
  }
  void GetReferrers(TObjectList& list, std::vector<int>& fieldIds) const {
    if (object_) object_->GetReferrers(list, fieldIds);
  }
  // Both this handle and the target must hold objects; otherwise the answer is false and the
  // output vectors are not touched.
  bool GetLinkFieldsTo(const TObjectHandle& target, std::vector<int>& fieldIds, std::vector<bool>& isList,
                       std::vector<bool>& parentLinks) const {
    return object_ && target.object_ && object_->GetLinkFieldsTo(target.object_, fieldIds, isList, parentLinks);
  }
  // An empty object argument answers false without asking this object.
  bool IsLinkedTo(int fieldId, const TObjectHandle& object) const {
    return object_ && object.object_ && object_->IsLinkedTo(fieldId, object.object_);
  }

  // An empty target passes the none id.
  bool AddLink(int fieldId, const TObjectHandle& target, bool notify) {
    // Only the target's id reaches the object, so this call does not touch the target's reference
    // count.
    return object_ && object_->AddLink(fieldId, target.GetObjectId(), notify);
  }
  bool ClearLink(int fieldId, bool notify) { return object_ && object_->ClearLink(fieldId, notify); }
  bool MoveOwnedChild(int fromFieldId, int toFieldId) {
    return object_ && object_->MoveOwnedChild(fromFieldId, toFieldId);
  }
  bool ReleaseOwnedChild(int fieldId) { return object_ && object_->ReleaseOwnedChild(fieldId); }
  bool SetLinkAny(int fieldId, bool notify) { return object_ && object_->SetLinkAny(fieldId, notify); }
  bool RemoveLinkTo(int fieldId, const TObjectId& target, bool notify) {
    return object_ && object_->RemoveLinkTo(fieldId, target, notify);
  }
  bool SetLinks(int fieldId, const TObjectList& list, bool notify) {
    return object_ && object_->SetLinks(fieldId, list, notify);
  }

  // Every setter answers false and writes nothing on an empty handle; otherwise it answers what
  // the object does, with mode passed on unchanged.
  bool SetBool(int fieldId, bool value, int mode) { return object_ && object_->SetBool(fieldId, value, mode); }
  bool SetInt(int fieldId, int32_t value, int mode) { return object_ && object_->SetInt(fieldId, value, mode); }
  bool SetFloat(int fieldId, float value, int mode) { return object_ && object_->SetFloat(fieldId, value, mode); }
  bool SetString(int fieldId, const std::string& value, int mode) {
    return object_ && object_->SetString(fieldId, value, mode);
  }
  bool SetStringUtf8(int fieldId, const TUtf8String& value, int mode) {
    return object_ && object_->SetStringUtf8(fieldId, value, mode);
  }
  // This overload moves the string on to the object rather than copying it.
  bool SetStringUtf8(int fieldId, TUtf8String&& value, int mode) {
    return object_ && object_->SetStringUtf8(fieldId, std::move(value), mode);
  }
  bool SetPath(int fieldId, const std::filesystem::path& value, int mode) {
    return object_ && object_->SetPath(fieldId, value, mode);
  }
  bool SetPoint(int fieldId, const TPoint& value, int mode) { return object_ && object_->SetPoint(fieldId, value, mode); }
  bool SetRect(int fieldId, const TRect& value, int mode) { return object_ && object_->SetRect(fieldId, value, mode); }
  bool SetSprite(int fieldId, const TSprite& value, int mode) {
    return object_ && object_->SetSprite(fieldId, value, mode);
  }
  bool SetVInt(int fieldId, const TVInt& value, int mode) { return object_ && object_->SetVInt(fieldId, value, mode); }
  bool SetVFloat(int fieldId, const TVFloat& value, int mode) {
    return object_ && object_->SetVFloat(fieldId, value, mode);
  }
  bool SetVPoint(int fieldId, const TVPoint& value, int mode) {
    return object_ && object_->SetVPoint(fieldId, value, mode);
  }
  bool SetVRect(int fieldId, const TVRect& value, int mode) {
    return object_ && object_->SetVRect(fieldId, value, mode);
  }
  bool SetVSprite(int fieldId, const TVSprite& value, int mode) {
    return object_ && object_->SetVSprite(fieldId, value, mode);
  }
  bool SetVString(int fieldId, const TVString& value, int mode) {
    return object_ && object_->SetVString(fieldId, value, mode);
  }
  bool SetVPath(int fieldId, const TVString& value, int mode) {
    return object_ && object_->SetVPath(fieldId, value, mode);
  }
  bool SetVText(int fieldId, const TVText& value, int mode) {
    return object_ && object_->SetVText(fieldId, value, mode);
  }
  // SetName behaves like the setters: false on an empty handle.
  bool SetName(const TUtf8String& name) { return object_ && object_->SetName(name); }
  bool SetName(TUtf8String&& name) { return object_ && object_->SetName(std::move(name)); }

  // Nothing is copied unless both this handle and source hold objects; fieldIds is passed through
  // as is, null included.
  void CopyValuesFrom(const TObjectHandle& source, bool withName, const std::vector<int>* fieldIds) {
    if (object_ && source.object_) object_->CopyValuesFrom(source.object_, withName, fieldIds);
  }
  // These void calls do nothing on an empty handle.
  void SetRevision(int revision) {
    if (object_) object_->SetRevision(revision);
  }
  void StampRevision() {
    if (object_) object_->StampRevision();
  }
  void SetNotSaved(bool flag) {
    if (object_) object_->SetNotSaved(flag);
  }
  // Registering a handler on an empty handle is dropped silently, with no error.
  void AddEventHandler(TEventHandlerInterface* handler, int key) {
    if (object_) object_->AddEventHandler(handler, key);
  }
  void RemoveEventHandler(TEventHandlerInterface* handler) {
    if (object_) object_->RemoveEventHandler(handler);
  }

 private:
  // Found: out takes the object. Not found: out keeps what it held.
  static bool TakeFound(TKestrovaneObject* found, TObjectHandle& out);

  // Null means empty; non-null means this handle owns exactly one reference to the object.
  TKestrovaneObject* object_ = nullptr;
};
