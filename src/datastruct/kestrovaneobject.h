// One data object of the project: its identity and place in the object tree.
// Its values live in its data group, laid out by its table's type group.
// Objects are reference-counted and reached through TObjectHandle; every
// operation of an invalid object (deleted, without id or without data) does
// nothing and answers a neutral value, so callers never test validity first.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "baselib/utf8string.h"
#include "datastruct/data.h"
#include "datastruct/datagrp.h"
#include "datastruct/valuetypes.h"

class TKestrovane;
class TObjectHandle;
using TObjectList = std::vector<TObjectHandle>;

// Sorts by the objects' order, ascending; equal orders keep their places.
void SortByOrder(TObjectList& list);

// The name every new data group starts with (empty by default).
const TUtf8String& GetDefaultObjectName();
void SetDefaultObjectName(const TUtf8String& name);

class TKestrovaneObject {
 public:
  // An object with values. One allocation holds the object, its data group
  // and its value block, so a field read walks adjacent memory.
  static TKestrovaneObject* Create(int objectId, int order, int tableId, TKestrovane* owner, TTypeGroup* typeGroup);
  // What an object with a value block of that size takes from a load's
  // budget (loadBudget.h): its allocation as the allocator hands it out,
  // and its place in its table.
  static uint64_t LoadCost(int blockSize);
  // The empty object of a project.
  explicit TKestrovaneObject(TKestrovane* owner);
  // The any-object (any set) of a project.
  TKestrovaneObject(bool any, TKestrovane* owner);
  virtual ~TKestrovaneObject();
  TKestrovaneObject(const TKestrovaneObject&) = delete;
  TKestrovaneObject& operator=(const TKestrovaneObject&) = delete;

  static void* operator new(size_t size) { return ::operator new(size); }
  static void operator delete(void* memory) { ::operator delete(memory); }

  TKestrovaneObject* Retain() {
    ++refCount_;
    return this;
  }
  void Release() {
    if (--refCount_ <= 0) delete this;
  }
  int GetRefCount() const { return refCount_; }
  // Uses up the caller's reference.
  void Delete(bool detach, bool freeData);

  const TObjectId& GetObjectId() const { return id_; }
  TKestrovane* GetOwner() const { return owner_; }
  bool IsAny() const { return (flags_ & kFlagAny) != 0; }
  bool IsDeleted() const { return (flags_ & kFlagDeleted) != 0; }
  // Let go of by its table while a handle held it: the back-link index
  // holds no record of its links, under an id another object may be given.
  bool HasLeftItsTable() const { return (flags_ & kFlagLeftTable) != 0; }
  // Made once its game file was loaded: by the running game (a dialog
  // choice's copy of an action and its parts), or by a savegame's load (an
  // object of the state that the running game lacked, which the saving run
  // made). No game file holds it, and its id means nothing to another
  // state.
  bool IsMadeInPlay() const { return (flags_ & kFlagMadeInPlay) != 0; }
  bool IsInvalid() const { return !valid_; }
  bool Equals(const TKestrovaneObject* other) const;
  TDataGroup* GetDataGroup() const { return hasGroup_ ? &*group_ : nullptr; }

  int GetFieldKind(int fieldId) const;
  int GetFieldLinkTable(int fieldId) const;
  void* GetValuePtr(int fieldId, int kind) const;
  size_t GetMemorySize() const;
  size_t GetLinkedMemorySize(int fieldId) const;
  int GetRevision() const;
  void SetRevision(int revision);
  void StampRevision();
  void SetNotSaved(bool flag);
  bool IsNotSaved() const;

  TKestrovaneObject* GetParent() const;
  const TObjectId& GetParentId() const { return parentId_; }
  int GetParentField() const { return parentField_; }
  // Whether the holder's field is this object's parent.
  bool IsOwnedBy(const TObjectId& holder, int fieldId) const {
    return !parentId_.IsNone() && parentId_ == holder && parentField_ == fieldId;
  }
  // False when the parent's field does not take the child (a savegame
  // rule refused it): the object then has no parent.
  bool SetParent(TKestrovaneObject* parent, int fieldId);
  // Moves the child that a single link field of this object owns into
  // another single link field; nothing is deleted. False when the first
  // field owns no child, or the second does not take it (the child is then
  // left without a parent).
  bool MoveOwnedChild(int fromFieldId, int toFieldId);
  // Lets go of the child that a single link field of this object owns: the
  // field is emptied and the child stays in the project without a parent.
  // False when the field owns no child.
  bool ReleaseOwnedChild(int fieldId);
  // Readers and imports set the parent facts without touching links.
  void SetParentFacts(const TObjectId& parentId, int fieldId) {
    parentId_ = parentId;
    parentField_ = static_cast<int16_t>(fieldId);
  }
  int GetOrder() const { return order_; }
  void SetOrder(int order);
  bool Move(int kind);
  void GetLinkedObjects(TObjectList& list) const;
  std::string GetQualifiedName(int levels) const;

  TKestrovaneObject* GetLink(int fieldId) const;
  // The id a link field names, whether or not the project holds that object
  // (a savegame may name one the running game never made).
  TObjectId GetLinkTarget(int fieldId) const;
  bool GetLinks(int fieldId, int sortMode, TObjectList& list) const;
  bool GetLinksSorted(int fieldId, TObjectList& list) const;
  int GetMaxLinkedOrder(int fieldId) const;
  TKestrovaneObject* FindLinkedByName(const std::string& name, int fieldId) const;
  TKestrovaneObject* FindLinkedByNameNoCase(const std::string& name, int fieldId) const;
  bool GetLinkFieldsTo(const TKestrovaneObject* target, std::vector<int>& fieldIds, std::vector<bool>& isList,
                       std::vector<bool>& parentLinks) const;
  bool IsLinkedTo(int fieldId, const TKestrovaneObject* object) const;
  void GetReferrers(TObjectList& list, std::vector<int>& fieldIds) const;
  bool AddLink(int fieldId, const TObjectId& target, bool notify);
  bool ClearLink(int fieldId, bool notify);
  bool SetLinkAny(int fieldId, bool notify);
  bool RemoveLinkTo(int fieldId, const TObjectId& target, bool notify);
  bool SetLinks(int fieldId, const TObjectList& list, bool notify);

  const TUtf8String& GetName() const;
  bool SetName(const TUtf8String& name);
  bool SetName(TUtf8String&& name);
  // Valid until the next call.
  const std::string& GetDisplayName() const;

  // Typed getters; an invalid object answers the neutral value, an
  // undeclared field or another kind the logged fallback.
  bool GetBool(int fieldId) const { return IsInvalid() ? false : GetRefBool(group_->GetValue(fieldId, eKindBool)); }
  int GetInt(int fieldId) const { return IsInvalid() ? -1 : GetRefInt(group_->GetValue(fieldId, eKindInt)); }
  float GetFloat(int fieldId) const {
    return IsInvalid() ? 0.0f : GetRefFloat(group_->GetValue(fieldId, eKindFloat));
  }
  std::string GetString(int fieldId) const;
  const TUtf8String& GetStringRef(int fieldId) const;
  std::filesystem::path GetPath(int fieldId) const;
  const TPoint& GetPoint(int fieldId) const;
  const TRect& GetRect(int fieldId) const;
  const TSprite& GetSprite(int fieldId) const;
  int GetVRect(int fieldId, TVRect& list) const;
  int GetVSprite(int fieldId, TVSprite& list) const;
  int GetVPoint(int fieldId, TVPoint& list) const;
  int GetVString(int fieldId, TVString& list) const;
  int GetVInt(int fieldId, TVInt& list) const;
  int GetVPath(int fieldId, TVString& list) const;
  int GetVFloat(int fieldId, TVFloat& list) const;
  int GetVText(int fieldId, TVText& list) const;
  int GetVTextRef(int fieldId, const TVText** list) const;
  int GetListSize(int fieldId) const;

  // Typed setters: false for an invalid object or a field that does not take
  // the kind; on true the project is marked modified, also when mode 1 or 2
  // found the value unchanged.
  bool SetValue(int fieldId, const void* value, int kind, int mode);
  // SetValue that takes a text's bytes instead of copying them (the value is
  // left empty when it was written).
  bool TakeValue(int fieldId, void* value, int kind, int mode);
  bool SetBool(int fieldId, bool value, int mode) { return SetValue(fieldId, &value, eKindBool, mode); }
  bool SetInt(int fieldId, int32_t value, int mode) { return SetValue(fieldId, &value, eKindInt, mode); }
  bool SetFloat(int fieldId, float value, int mode) { return SetValue(fieldId, &value, eKindFloat, mode); }
  bool SetString(int fieldId, const std::string& value, int mode);
  bool SetStringUtf8(int fieldId, const TUtf8String& value, int mode) {
    return SetValue(fieldId, &value, eKindString, mode);
  }
  bool SetStringUtf8(int fieldId, TUtf8String&& value, int mode) {
    return TakeValue(fieldId, &value, eKindString, mode);
  }
  bool SetPath(int fieldId, const std::filesystem::path& value, int mode);
  bool SetPoint(int fieldId, const TPoint& value, int mode) { return SetValue(fieldId, &value, eKindPoint, mode); }
  bool SetRect(int fieldId, const TRect& value, int mode) { return SetValue(fieldId, &value, eKindRect, mode); }
  bool SetSprite(int fieldId, const TSprite& value, int mode) { return SetValue(fieldId, &value, eKindSprite, mode); }
  bool SetVRect(int fieldId, const TVRect& value, int mode) { return SetValue(fieldId, &value, eKindVRect, mode); }
  bool SetVSprite(int fieldId, const TVSprite& value, int mode) {
    return SetValue(fieldId, &value, eKindVSprite, mode);
  }
  bool SetVPoint(int fieldId, const TVPoint& value, int mode) {
    return SetValue(fieldId, &value, eKindVPoint, mode);
  }
  bool SetVString(int fieldId, const TVString& value, int mode) {
    return SetValue(fieldId, &value, eKindVString, mode);
  }
  bool SetVInt(int fieldId, const TVInt& value, int mode) { return SetValue(fieldId, &value, eKindVInt, mode); }
  bool SetVPath(int fieldId, const TVString& value, int mode) { return SetValue(fieldId, &value, eKindVPath, mode); }
  bool SetVFloat(int fieldId, const TVFloat& value, int mode) {
    return SetValue(fieldId, &value, eKindVFloat, mode);
  }
  bool SetVText(int fieldId, const TVText& value, int mode) { return SetValue(fieldId, &value, eKindVText, mode); }

  void CopyValuesFrom(const TKestrovaneObject* source, bool withName, const std::vector<int>* fieldIds);
  void AddEventHandler(TEventHandlerInterface* handler, int key);
  void RemoveEventHandler(TEventHandlerInterface* handler);

 private:
  friend class TDataGroup;
  friend class TTable;
  friend class TKestrovane;
  static constexpr uint8_t kFlagAny = 0x01;
  static constexpr uint8_t kFlagMadeInPlay = 0x02;
  static constexpr uint8_t kFlagDeleted = 0x04;
  static constexpr uint8_t kFlagLeftTable = 0x08;

  // Only through Create, which provides the room for the value block.
  TKestrovaneObject(int objectId, int order, int tableId, TKestrovane* owner, TTypeGroup* typeGroup);
  // Room for the object and a value block of blockSize behind it.
  static void* operator new(size_t size, size_t blockSize);
  static void operator delete(void* memory, size_t /*blockSize*/) { ::operator delete(memory); }
  static size_t BlockOffset();
  void DropDataGroup();
  // Its table let go of it while a handle holds it: its id may be handed
  // out again (a savegame's load, a clipboard's tree restored, the lowest
  // free id), and records under it would then be the new object's, which
  // its going or a change of its links would take. The records of its
  // links go, and it makes none from now on; links to it stay until it
  // goes, as long as no other object holds its id.
  void LeaveBackLinkIndex();
  // SetName's work for a name copied or moved in.
  template <class Name>
  bool Rename(Name&& name);
  // SetValue's and TakeValue's work: taken (non-null) is moved from.
  bool StoreValue(int fieldId, const void* value, void* taken, int kind, int mode);

  // The stream readers' identity step: id within the table, order.
  void SetIdentityFields(int objectId, int order);
  void SetObjectIdValue(const TObjectId& id) {
    id_ = id;
    UpdateValidity();
  }
  // Every read tests validity first; one byte, kept in step with the
  // deleted flag, the id and the data group, answers it without decoding
  // the 24-bit id.
  void UpdateValidity() { valid_ = !(flags_ & kFlagDeleted) && id_.GetObjectId() != -1 && hasGroup_; }
  TKestrovaneObject* FindLinkedWhere(const std::string& name, int fieldId, bool ignoreCase) const;

  // The fields every typed read touches come first.
  TObjectId id_;
  uint8_t flags_ = 0;
  bool hasGroup_ = false;  // group_ holds a value; kept beside the flags
  bool valid_ = false;     // not deleted, has an id and a data group
  // Held in place: a read reaches the values without another pointer.
  mutable std::optional<TDataGroup> group_;
  TObjectId parentId_;
  int32_t order_;
  int16_t parentField_ = -1;
  int32_t refCount_ = 1;
  TKestrovane* owner_;
};
