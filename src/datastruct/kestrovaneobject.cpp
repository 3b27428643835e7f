// Lifetime, tree, links, names and typed access of one data object.
#include "datastruct/kestrovaneobject.h"

#include <algorithm>

#include "datastruct/kestrovane.h"
#include "datastruct/neutralvalues.h"
#include "datastruct/objecthandle.h"
#include "datastruct/table.h"

namespace {

TUtf8String& DefaultObjectName() {
  static TUtf8String name;
  return name;
}

}  // namespace

const TUtf8String& GetDefaultObjectName() { return DefaultObjectName(); }
void SetDefaultObjectName(const TUtf8String& name) { DefaultObjectName() = name; }

TKestrovaneObject::TKestrovaneObject(int objectId, int order, int tableId, TKestrovane* owner, TTypeGroup* typeGroup)
    : id_(objectId, tableId), order_(Wrap24(order)), owner_(owner) {
  dataGroup_ = std::make_unique<TDataGroup>(typeGroup, this);
}

TKestrovaneObject::TKestrovaneObject(TKestrovane* owner) : order_(-1), owner_(owner) {}

TKestrovaneObject::TKestrovaneObject(bool any, TKestrovane* owner)
    : order_(-1), flags_(any ? kFlagAny : 0), owner_(owner) {}

TKestrovaneObject::~TKestrovaneObject() {
  // An object that dies while it still has its id takes every link to it
  // with it, so nothing keeps pointing at a reused address.
  if (owner_ && !owner_->IsClearing() && !id_.IsNone()) {
    std::vector<TBackLink> referrers;
    owner_->GetReferrers(id_, &referrers);
    for (const TBackLink& record : referrers) {
      TKestrovaneObject* source = owner_->GetObjectByRef(record.source);
      if (source && source != this && !source->IsInvalid())
        source->dataGroup_->RemoveLinkTo(record.field, id_, false);
    }
  }
  dataGroup_.reset();
}

void TKestrovaneObject::Delete(bool detach, bool freeData) {
  if (detach && owner_) owner_->DetachObject(this);
  if (detach || freeData) {
    dataGroup_.reset();
    id_ = TObjectId();
    parentId_ = TObjectId();
    parentField_ = -1;
  }
  flags_ |= kFlagDeleted;
  Release();
}

bool TKestrovaneObject::Equals(const TKestrovaneObject* other) const {
  if (!other) return IsInvalid();
  if (IsAny() || other->IsAny()) return IsAny() && other->IsAny();
  bool invalid = IsInvalid();
  bool otherInvalid = other->IsInvalid();
  if (invalid || otherInvalid) return invalid && otherInvalid;
  return ObjectIdEquals(id_, other->id_);
}

int TKestrovaneObject::GetFieldKind(int fieldId) const {
  return IsInvalid() ? -1 : dataGroup_->GetTypeGroup()->GetType(fieldId);
}

int TKestrovaneObject::GetFieldLinkTable(int fieldId) const {
  return IsInvalid() ? -2 : dataGroup_->GetTypeGroup()->GetLinkTable(fieldId);
}

void* TKestrovaneObject::GetValuePtr(int fieldId, int kind) const {
  return IsInvalid() ? nullptr : dataGroup_->GetValue(fieldId, kind);
}

size_t TKestrovaneObject::GetMemorySize() const {
  return IsInvalid() ? 0 : dataGroup_->GetMemorySize() + sizeof(TKestrovaneObject);
}

size_t TKestrovaneObject::GetLinkedMemorySize(int fieldId) const {
  if (IsInvalid()) return 0;
  size_t total = 0;
  void* slot = dataGroup_->GetValue(fieldId, eKindLinks);
  if (!slot) return 0;
  for (const TLink& link : GetRefLinks(slot)) {
    TKestrovaneObject* object = owner_->GetObjectByRef(link.GetObjectId());
    if (object && !object->IsInvalid()) total += object->GetMemorySize();
  }
  return total;
}

int TKestrovaneObject::GetRevision() const { return IsInvalid() ? -1 : dataGroup_->GetRevision(); }

void TKestrovaneObject::SetRevision(int revision) {
  if (!IsInvalid()) dataGroup_->SetRevision(revision);
}

void TKestrovaneObject::StampRevision() {
  if (!IsInvalid() && owner_) dataGroup_->SetRevision(owner_->GetRevision());
}

void TKestrovaneObject::SetNotSaved(bool flag) {
  if (!IsInvalid()) dataGroup_->SetNotSaved(flag);
}

bool TKestrovaneObject::IsNotSaved() const { return IsInvalid() ? false : dataGroup_->IsNotSaved(); }

TKestrovaneObject* TKestrovaneObject::GetParent() const {
  return IsInvalid() || !owner_ ? nullptr : owner_->GetObjectByRef(parentId_);
}

void TKestrovaneObject::SetParent(TKestrovaneObject* parent, int fieldId) {
  parentField_ = static_cast<int16_t>(fieldId);
  if (!parent) return;
  parentId_ = parent->GetObjectId();
  if (!parent->IsInvalid()) parent->dataGroup_->SetLink(fieldId, id_, true, false);
}

bool TKestrovaneObject::Move(int kind) {
  if (!owner_) return false;
  TObjectHandle self(this);
  return owner_->MoveObject(self, kind);
}

void TKestrovaneObject::GetLinkedObjects(TObjectList& list) const {
  if (IsInvalid()) return;
  for (const TFieldDescriptor& field : dataGroup_->GetTypeGroup()->GetFields()) {
    void* slot = dataGroup_->GetValueAddress(field);
    if (!slot) continue;
    if (field.GetKind() == eKindLink) {
      const TLink& link = GetRefLink(slot);
      if (link.IsParentLink() && !link.GetObjectId().IsNone())
        if (TKestrovaneObject* child = owner_->GetObjectByRef(link.GetObjectId())) list.emplace_back(child);
    } else if (field.GetKind() == eKindLinks) {
      const TLinks& links = GetRefLinks(slot);
      if (links.empty() || !links.front().IsParentLink()) continue;
      for (const TLink& link : links)
        if (TKestrovaneObject* child = owner_->GetObjectByRef(link.GetObjectId())) list.emplace_back(child);
    }
  }
}

std::string TKestrovaneObject::GetQualifiedName(int levels) const {
  std::string result = GetName().ToWx();
  const TKestrovaneObject* current = this;
  for (int i = 0; i < levels; ++i) {
    if (current->IsInvalid() || !owner_) break;
    TKestrovaneObject* ancestor = owner_->GetObjectByRef(current->parentId_);
    if (!ancestor || ancestor->IsInvalid() || ancestor->GetObjectId().GetTableId() == -1) break;
    result = ancestor->GetName().ToWx() + ": " + result;
    current = ancestor;
  }
  return result;
}

TKestrovaneObject* TKestrovaneObject::GetLink(int fieldId) const {
  if (IsInvalid()) return nullptr;
  const TLink& link = GetRefLink(dataGroup_->GetValue(fieldId, eKindLink));
  if (link.IsAny()) return owner_ ? owner_->GetAnyObjectPtr() : nullptr;
  if (link.GetObjectId().IsNone() || !owner_) return nullptr;
  return owner_->GetObjectByRef(link.GetObjectId());
}

bool TKestrovaneObject::GetLinks(int fieldId, int sortMode, TObjectList& list) const {
  if (IsInvalid()) return false;
  list.clear();
  void* slot = dataGroup_->GetValue(fieldId, eKindLinks);
  if (slot)
    for (const TLink& link : GetRefLinks(slot))
      if (TKestrovaneObject* object = owner_->GetObjectByRef(link.GetObjectId())) list.emplace_back(object);
  if (sortMode == 1)
    std::stable_sort(list.begin(), list.end(), [](const TObjectHandle& a, const TObjectHandle& b) {
      return a.Get()->GetOrder() < b.Get()->GetOrder();
    });
  return !list.empty();
}

bool TKestrovaneObject::GetLinksSorted(int fieldId, TObjectList& list) const {
  if (IsInvalid()) return false;
  list.clear();
  return dataGroup_->GetLinkedObjectsSorted(fieldId, list);
}

int TKestrovaneObject::GetMaxLinkedOrder(int fieldId) const {
  if (IsInvalid()) return 0;
  int best = -1;
  void* slot = dataGroup_->GetValue(fieldId, eKindLinks);
  if (!slot) return -1;
  for (const TLink& link : GetRefLinks(slot))
    if (TKestrovaneObject* object = owner_->GetObjectByRef(link.GetObjectId()))
      best = std::max(best, object->GetOrder());
  return best;
}

TKestrovaneObject* TKestrovaneObject::FindLinkedWhere(const std::string& name, int fieldId, bool ignoreCase) const {
  if (IsInvalid()) return nullptr;
  TUtf8String wanted(name);
  void* slot = dataGroup_->GetValue(fieldId, eKindLinks);
  if (!slot) return nullptr;
  for (const TLink& link : GetRefLinks(slot)) {
    TKestrovaneObject* object = owner_->GetObjectByRef(link.GetObjectId());
    if (!object) continue;
    int order = ignoreCase ? object->GetName().CompareNoCase(wanted) : object->GetName().Compare(wanted);
    if (order == 0) return object;
  }
  return nullptr;
}

TKestrovaneObject* TKestrovaneObject::FindLinkedByName(const std::string& name, int fieldId) const {
  return FindLinkedWhere(name, fieldId, false);
}

TKestrovaneObject* TKestrovaneObject::FindLinkedByNameNoCase(const std::string& name, int fieldId) const {
  return FindLinkedWhere(name, fieldId, true);
}

bool TKestrovaneObject::GetLinkFieldsTo(const TKestrovaneObject* target, std::vector<int>& fieldIds,
                                        std::vector<bool>& isList, std::vector<bool>& parentLinks) const {
  if (IsInvalid() || !target) return false;
  bool found = false;
  for (const TFieldDescriptor& field : dataGroup_->GetTypeGroup()->GetFields()) {
    void* slot = dataGroup_->GetValueAddress(field);
    if (!slot) continue;
    if (field.GetKind() == eKindLink) {
      const TLink& link = GetRefLink(slot);
      if (ObjectIdEquals(link.GetObjectId(), target->GetObjectId())) {
        fieldIds.push_back(field.GetFieldId());
        isList.push_back(false);
        parentLinks.push_back(link.IsParentLink());
        found = true;
      }
    } else if (field.GetKind() == eKindLinks) {
      const TLinks& links = GetRefLinks(slot);
      if (links.empty() || !links.front().IsParentLink()) continue;
      for (const TLink& link : links)
        if (ObjectIdEquals(link.GetObjectId(), target->GetObjectId())) {
          fieldIds.push_back(field.GetFieldId());
          isList.push_back(true);
          parentLinks.push_back(link.IsParentLink());
          found = true;
          break;
        }
    }
  }
  return found;
}

bool TKestrovaneObject::IsLinkedTo(int fieldId, const TKestrovaneObject* object) const {
  if (IsInvalid() || !object || object->IsInvalid()) return false;
  if (dataGroup_->GetTypeGroup()->GetType(fieldId) == eKindLink)
    return ObjectIdEquals(GetRefLink(dataGroup_->GetValue(fieldId, eKindLink)).GetObjectId(), object->GetObjectId());
  void* slot = dataGroup_->GetValue(fieldId, eKindLinks);
  if (!slot) return false;
  const TLinks& links = GetRefLinks(slot);
  return std::any_of(links.begin(), links.end(),
                     [&](const TLink& link) { return ObjectIdEquals(link.GetObjectId(), object->GetObjectId()); });
}

void TKestrovaneObject::GetReferrers(TObjectList& list, std::vector<int>& fieldIds) const {
  list.clear();
  fieldIds.clear();
  if (IsInvalid() || !owner_) return;
  std::vector<TBackLink> records;
  owner_->GetReferrers(id_, &records);
  for (const TBackLink& record : records)
    if (TKestrovaneObject* source = owner_->GetObjectByRef(record.source)) {
      list.emplace_back(source);
      fieldIds.push_back(record.field);
    }
}

bool TKestrovaneObject::AddLink(int fieldId, const TObjectId& target, bool notify) {
  return IsInvalid() ? false : dataGroup_->SetLink(fieldId, target, false, notify);
}

bool TKestrovaneObject::ClearLink(int fieldId, bool notify) {
  return IsInvalid() ? false : dataGroup_->ClearLink(fieldId, notify);
}

bool TKestrovaneObject::SetLinkAny(int fieldId, bool notify) {
  return IsInvalid() ? false : dataGroup_->SetLinkAny(fieldId, notify);
}

bool TKestrovaneObject::RemoveLinkTo(int fieldId, const TObjectId& target, bool notify) {
  return IsInvalid() ? false : dataGroup_->RemoveLinkTo(fieldId, target, notify);
}

bool TKestrovaneObject::SetLinks(int fieldId, const TObjectList& list, bool notify) {
  if (IsInvalid()) return false;
  dataGroup_->ClearLinks(fieldId);
  for (const TObjectHandle& object : list) dataGroup_->SetLink(fieldId, object.GetObjectId(), false, false);
  if (notify) dataGroup_->Notify(fieldId, kEventFieldChanged, TObjectId());
  return true;
}

const TUtf8String& TKestrovaneObject::GetName() const { return IsInvalid() ? Neutral::Text() : dataGroup_->GetName(); }

bool TKestrovaneObject::SetName(const TUtf8String& name) {
  if (IsInvalid()) return false;
  TTable* table = nullptr;
  bool hasTable = owner_ && owner_->GetTable(id_.GetTableId(), &table);
  int position = -1;
  if (hasTable && !table->FindNamePosition(dataGroup_->GetName(), id_.GetObjectId(), &position)) position = -1;
  if (!dataGroup_->SetName(name)) return false;
  if (hasTable) table->ReindexName(this, position);
  owner_->SetModified(true);
  return true;
}

const std::string& TKestrovaneObject::GetDisplayName() const {
  static std::string text;
  text.clear();
  if (IsInvalid()) return text;
  if (!dataGroup_->GetTypeGroup()->GetDisplayName(const_cast<TKestrovaneObject*>(this), text))
    text = GetName().ToWx();
  return text;
}

std::string TKestrovaneObject::GetString(int fieldId) const {
  return IsInvalid() ? std::string() : GetRefString(dataGroup_->GetValue(fieldId, eKindString)).ToWx();
}

const TUtf8String& TKestrovaneObject::GetStringRef(int fieldId) const {
  if (IsInvalid()) return Neutral::Text();
  int kind = dataGroup_->GetTypeGroup()->GetType(fieldId);
  return GetRefString(dataGroup_->GetValue(fieldId, kind == eKindPath ? eKindPath : eKindString));
}

std::filesystem::path TKestrovaneObject::GetPath(int fieldId) const {
  return IsInvalid() ? std::filesystem::path() : Utf8ToFileName(GetRefPath(dataGroup_->GetValue(fieldId, eKindPath)));
}

const TPoint& TKestrovaneObject::GetPoint(int fieldId) const {
  return IsInvalid() ? Neutral::Point() : GetRefPoint(dataGroup_->GetValue(fieldId, eKindPoint));
}

const TRect& TKestrovaneObject::GetRect(int fieldId) const {
  return IsInvalid() ? Neutral::Rect() : GetRefRect(dataGroup_->GetValue(fieldId, eKindRect));
}

const TSprite& TKestrovaneObject::GetSprite(int fieldId) const {
  return IsInvalid() ? Neutral::Sprite() : GetRefSprite(dataGroup_->GetValue(fieldId, eKindSprite));
}

namespace {
// Copies a stored list into the caller's list; the count is the answer.
template <class List>
int CopyStoredList(const List& stored, List& list) {
  list = stored;
  return static_cast<int>(list.size());
}
}  // namespace

int TKestrovaneObject::GetVRect(int fieldId, TVRect& list) const {
  return IsInvalid() ? 0 : CopyStoredList(GetRefVRect(dataGroup_->GetValue(fieldId, eKindVRect)), list);
}
int TKestrovaneObject::GetVSprite(int fieldId, TVSprite& list) const {
  return IsInvalid() ? 0 : CopyStoredList(GetRefVSprite(dataGroup_->GetValue(fieldId, eKindVSprite)), list);
}
int TKestrovaneObject::GetVPoint(int fieldId, TVPoint& list) const {
  return IsInvalid() ? 0 : CopyStoredList(GetRefVPoint(dataGroup_->GetValue(fieldId, eKindVPoint)), list);
}
int TKestrovaneObject::GetVString(int fieldId, TVString& list) const {
  return IsInvalid() ? 0 : CopyStoredList(GetRefVString(dataGroup_->GetValue(fieldId, eKindVString)), list);
}
int TKestrovaneObject::GetVInt(int fieldId, TVInt& list) const {
  return IsInvalid() ? 0 : CopyStoredList(GetRefVInt(dataGroup_->GetValue(fieldId, eKindVInt)), list);
}
int TKestrovaneObject::GetVPath(int fieldId, TVString& list) const {
  return IsInvalid() ? 0 : CopyStoredList(GetRefVPath(dataGroup_->GetValue(fieldId, eKindVPath)), list);
}
int TKestrovaneObject::GetVFloat(int fieldId, TVFloat& list) const {
  return IsInvalid() ? 0 : CopyStoredList(GetRefVFloat(dataGroup_->GetValue(fieldId, eKindVFloat)), list);
}
int TKestrovaneObject::GetVText(int fieldId, TVText& list) const {
  return IsInvalid() ? 0 : CopyStoredList(GetRefVText(dataGroup_->GetValue(fieldId, eKindVText)), list);
}

int TKestrovaneObject::GetVTextRef(int fieldId, const TVText** list) const {
  if (IsInvalid()) {
    *list = &Neutral::TextList();
    return 0;
  }
  const TVText& stored = GetRefVText(dataGroup_->GetValue(fieldId, eKindVText));
  *list = &stored;
  return static_cast<int>(stored.size());
}

int TKestrovaneObject::GetListSize(int fieldId) const {
  if (IsInvalid()) return 0;
  int kind = dataGroup_->GetTypeGroup()->GetType(fieldId);
  void* slot = kind < 0 ? nullptr : dataGroup_->GetValue(fieldId, kind);
  if (!slot) return 0;
  switch (kind) {
    case eKindVRect: return static_cast<int>(GetRefVRect(slot).size());
    case eKindVSprite: return static_cast<int>(GetRefVSprite(slot).size());
    case eKindVPoint: return static_cast<int>(GetRefVPoint(slot).size());
    case eKindVString: return static_cast<int>(GetRefVString(slot).size());
    case eKindVInt: return static_cast<int>(GetRefVInt(slot).size());
    case eKindVFloat: return static_cast<int>(GetRefVFloat(slot).size());
    case eKindLinks: return static_cast<int>(GetRefLinks(slot).size());
    default: return 0;
  }
}

bool TKestrovaneObject::SetValue(int fieldId, const void* value, int kind, int mode) {
  if (IsInvalid()) return false;
  TKestrovane* project = owner_;
  if (!dataGroup_->SetValue(fieldId, value, kind, mode)) return false;
  if (project) project->SetModified(true);
  return true;
}

bool TKestrovaneObject::SetString(int fieldId, const std::string& value, int mode) {
  TUtf8String text(value);
  return SetValue(fieldId, &text, eKindString, mode);
}

bool TKestrovaneObject::SetPath(int fieldId, const std::filesystem::path& value, int mode) {
  TUtf8String text(value);
  return SetValue(fieldId, &text, eKindPath, mode);
}

void TKestrovaneObject::CopyValuesFrom(const TKestrovaneObject* source, bool withName,
                                       const std::vector<int>* fieldIds) {
  if (IsInvalid() || !source || source->IsInvalid()) return;
  TUtf8String ownName = dataGroup_->GetName();
  dataGroup_->CopyFrom(*source->dataGroup_, false, fieldIds);
  // The copy wrote the source's name past the table's name index; put ours
  // back so the index stays true, then rename through the index if asked.
  dataGroup_->SetIdentity(id_.GetObjectId(), order_, dataGroup_->GetRevision(), ownName);
  if (withName) SetName(source->GetName());
}

void TKestrovaneObject::AddEventHandler(TEventHandlerInterface* handler, int key) {
  if (!IsInvalid()) dataGroup_->AddEventHandler(handler, key);
}

void TKestrovaneObject::RemoveEventHandler(TEventHandlerInterface* handler) {
  if (!IsInvalid()) dataGroup_->RemoveEventHandler(handler);
}

void TKestrovaneObject::SetIdentityFields(int objectId, int order) {
  id_ = TObjectId(Wrap24(objectId), id_.GetTableId());
  order_ = Wrap24(order);
}
