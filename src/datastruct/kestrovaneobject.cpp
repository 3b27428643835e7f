// Lifetime, tree, links, names and typed access of one data object.
#include "datastruct/kestrovaneobject.h"

#include <algorithm>
#include <utility>

#include "datastruct/kestrovane.h"
#include "datastruct/loadBudget.h"
#include "datastruct/neutralvalues.h"
#include "datastruct/objecthandle.h"
#include "datastruct/table.h"

namespace {

// A function-local static holds the name, so it is built on the first call whatever order other
// statics are made in; the getter and setter below share this one instance.
TUtf8String& DefaultObjectName() {
  static TUtf8String name;
  return name;
}

}  // namespace

const TUtf8String& GetDefaultObjectName() { return DefaultObjectName(); }
void SetDefaultObjectName(const TUtf8String& name) { DefaultObjectName() = name; }

// Rounds the object's size up to the next multiple of the strictest fundamental alignment, which
// is where the value block starts. For example, a 72-byte object with 16-byte alignment gives (72
// + 15) / 16 * 16 = 80.
size_t TKestrovaneObject::BlockOffset() {
  constexpr size_t kAlign = alignof(std::max_align_t);
  return (sizeof(TKestrovaneObject) + kAlign - 1) / kAlign * kAlign;
}

// The cost counts a negative block size as zero. It adds two pointers for the table list slot on
// top of the heap cost of the header plus block. For example, a block of 40 bytes is charged
// HeapCost(BlockOffset() + 40) plus 16 bytes with 8-byte pointers.
uint64_t TKestrovaneObject::LoadCost(int blockSize) {
  // The allocation as the heap hands it out, and the object's place in its
  // table's list, which may stand twice as long as it is while it grows.
  constexpr uint64_t kListPlace = 2 * sizeof(TKestrovaneObject*);
  return TLoadBudget::HeapCost(BlockOffset() + static_cast<uint64_t>(std::max(0, blockSize))) + kListPlace;
}

// The size-taking form behind Create charges the running load budget before any memory is asked
// for. A refused charge throws TLoadOverBudget with nothing allocated, and outside a load no
// budget is charged.
void* TKestrovaneObject::operator new(size_t size, size_t blockSize) {
  // An object a load makes is held to the load's budget before it is
  // allocated.
  if (TLoadBudget* budget = TLoadBudget::Running();
      budget && !budget->Take(LoadCost(static_cast<int>(blockSize))))
    throw TLoadOverBudget();
  // BlockOffset() is never smaller than the object's size, so taking the larger of the two keeps
  // the block that starts at BlockOffset inside this one allocation.
  return ::operator new(std::max(size, BlockOffset()) + blockSize);
}

// A negative block size from the type group is clamped to zero here as well. The new expression
// goes through the budget-checked operator new, so a load can be refused before the object exists.
TKestrovaneObject* TKestrovaneObject::Create(int objectId, int order, int tableId, TKestrovane* owner,
                                             TTypeGroup* typeGroup) {
  size_t blockSize = static_cast<size_t>(std::max(0, typeGroup->GetBlockSize()));
  return new (blockSize) TKestrovaneObject(objectId, order, tableId, owner, typeGroup);
}

TKestrovaneObject::TKestrovaneObject(int objectId, int order, int tableId, TKestrovane* owner, TTypeGroup* typeGroup)
    : id_(objectId, tableId), order_(Wrap24(order)), owner_(owner) {
  // The value block is the space operator new reserved past the object, at the same aligned offset
  // that BlockOffset gives.
  std::byte* block0 = reinterpret_cast<std::byte*>(this) + BlockOffset();
  // The group lives in the object and is given the block it keeps values in. UpdateValidity runs
  // only after the group is in place.
  group_.emplace(typeGroup, this, block0);
  hasGroup_ = true;
  UpdateValidity();
}

// Both the destructor and Delete reach this. A second call finds the group already reset and only
// clears the two flags again.
void TKestrovaneObject::DropDataGroup() {
  hasGroup_ = false;
  valid_ = false;
  group_.reset();
}

// Special objects are made without an id or a group, with order -1, so the destructor's link walk
// never reaches the project for them.
TKestrovaneObject::TKestrovaneObject(TKestrovane* owner) : order_(-1), owner_(owner) {}

// The any flag is the one Equals and IsAny test: an any object equals only another any object.
TKestrovaneObject::TKestrovaneObject(bool any, TKestrovane* owner)
    : flags_(any ? kFlagAny : 0), order_(-1), owner_(owner) {}

TKestrovaneObject::~TKestrovaneObject() {
  // An object that dies while it still has its id takes every link to it
  // with it, so nothing keeps pointing at a reused address. The id is tested
  // first: an object without one (deleted, freed by its table, or a special
  // object) may outlive its project and must not reach it. Once another
  // object took the id (one that left its table while a handle held it),
  // the links to it are the new object's, and stay.
  if (!id_.IsNone() && owner_ && !owner_->IsClearing() && !owner_->GetObjectByRef(id_)) {
    // The index is walked in place, each link's going taking its record
    // out: a destructor must need no memory, as one that runs out of it
    // ends the program. A record whose link stays (its holder gone or
    // holding no such link) is passed over.
    const TBackLinkIndex& index = owner_->GetBackLinks();
    // This counts the records for this id whose link stayed, so the walk steps past them instead
    // of finding them forever.
    size_t passed = 0;
    // Each pass looks at the first record after those passed over. The loop ends when none is
    // left.
    while (const TBackLink* found = index.Referrer(id_, passed)) {
      // The record is copied because removing the link takes its record out of the index, and the
      // pointer found may not survive that.
      const TBackLink record = *found;
      TKestrovaneObject* source = owner_->GetObjectByRef(record.source);
      // Links from the object itself and from invalid or unresolved holders are not removed; the
      // check below then passes their records over.
      if (source && source != this && !source->IsInvalid())
        source->group_->RemoveLinkTo(record.field, id_, false);
      const TBackLink* next = index.Referrer(id_, passed);
      // A record was removed when the same position now holds another one. For example, with
      // records A.f and B.g, removing A.f leaves B.g first and the counter stays 0. If A.f stayed,
      // it is found again, so the counter becomes 1 and the walk moves on to B.g.
      if (next && next->source == record.source && next->field == record.field) ++passed;
    }
  }
  // The group goes only after the links to this id are removed, and that walk reads nothing from
  // this object's own group.
  DropDataGroup();
}

// The left-table flag makes this run once. The records of links this object holds leave the index,
// unless the project is clearing or there is no id.
void TKestrovaneObject::LeaveBackLinkIndex() {
  if (HasLeftItsTable()) return;
  if (!id_.IsNone() && owner_ && !owner_->IsClearing()) owner_->RemoveBackLinksFrom(id_);
  flags_ |= kFlagLeftTable;
}

void TKestrovaneObject::Delete(bool detach, bool freeData) {
  // An invalid object has nothing to detach, and its project may be gone.
  if (detach && owner_ && !IsInvalid()) owner_->DetachObject(this);
  // With neither flag set, the object keeps its id, parent and values and is only marked deleted
  // and invalid.
  if (detach || freeData) {
    DropDataGroup();
    // A cleared id also keeps the destructor from walking the back links later.
    id_ = TObjectId();
    parentId_ = TObjectId();
    parentField_ = -1;
  }
  flags_ |= kFlagDeleted;
  valid_ = false;
  // Release comes last, after every member has been set.
  Release();
}

// A null pointer equals only an invalid object. Any objects match only each other, and two invalid
// objects are equal. Only two valid objects are compared by id.
bool TKestrovaneObject::Equals(const TKestrovaneObject* other) const {
  if (!other) return IsInvalid();
  if (IsAny() || other->IsAny()) return IsAny() && other->IsAny();
  bool invalid = IsInvalid();
  bool otherInvalid = other->IsInvalid();
  if (invalid || otherInvalid) return invalid && otherInvalid;
  return ObjectIdEquals(id_, other->id_);
}

int TKestrovaneObject::GetFieldKind(int fieldId) const {
  return IsInvalid() ? -1 : group_->GetTypeGroup()->GetType(fieldId);
}

int TKestrovaneObject::GetFieldLinkTable(int fieldId) const {
  // An invalid object answers -2 here but -1 from GetFieldKind.
  return IsInvalid() ? -2 : group_->GetTypeGroup()->GetLinkTable(fieldId);
}

void* TKestrovaneObject::GetValuePtr(int fieldId, int kind) const {
  return IsInvalid() ? nullptr : group_->GetValue(fieldId, kind);
}

size_t TKestrovaneObject::GetMemorySize() const {
  // The size counts the object's own size, not BlockOffset(), so alignment padding before the
  // block is not included.
  return IsInvalid() ? 0 : group_->GetMemorySize() + sizeof(TKestrovaneObject);
}

size_t TKestrovaneObject::GetLinkedMemorySize(int fieldId) const {
  // Each link counts its target's size once, so a target linked twice is counted twice. Targets
  // that cannot be found or are invalid add nothing.
  if (IsInvalid()) return 0;
  size_t total = 0;
  void* slot = group_->GetValue(fieldId, eKindLinks);
  if (!slot) return 0;
  for (const TLink& link : GetRefLinks(slot)) {
    TKestrovaneObject* object = owner_->GetObjectByRef(link.GetObjectId());
    if (object && !object->IsInvalid()) total += object->GetMemorySize();
  }
  return total;
}

int TKestrovaneObject::GetRevision() const { return IsInvalid() ? -1 : group_->GetRevision(); }

void TKestrovaneObject::SetRevision(int revision) {
  if (!IsInvalid()) group_->SetRevision(revision);
}

void TKestrovaneObject::StampRevision() {
  // The object takes the project's current revision; without a project nothing changes.
  if (!IsInvalid() && owner_) group_->SetRevision(owner_->GetRevision());
}

void TKestrovaneObject::SetNotSaved(bool flag) {
  if (!IsInvalid()) group_->SetNotSaved(flag);
}

bool TKestrovaneObject::IsNotSaved() const { return IsInvalid() ? false : group_->IsNotSaved(); }

TKestrovaneObject* TKestrovaneObject::GetParent() const {
  // A parent that can no longer be found gives null, even though parentId_ still names it.
  return IsInvalid() || !owner_ ? nullptr : owner_->GetObjectByRef(parentId_);
}

bool TKestrovaneObject::SetParent(TKestrovaneObject* parent, int fieldId) {
  // The field is recorded even for a null parent, and then parentId_ keeps whatever it held
  // before.
  parentField_ = static_cast<int16_t>(fieldId);
  if (!parent) return true;
  parentId_ = parent->GetObjectId();
  // An invalid parent takes nothing, but it still counts as a parent set.
  if (parent->IsInvalid() || parent->group_->SetLink(fieldId, id_, true, false)) return true;
  // A field that holds no links takes none, as ever; a link field refused
  // the child by its savegame rule (logged).
  const TTypeGroup* group = parent->group_->GetTypeGroup();
  // An undeclared field gives kind -1, so it is treated like a field that holds no links.
  const int kind = group->Declares(fieldId) ? group->GetTypeData(fieldId).GetKind() : -1;
  if (kind != eKindLink && kind != eKindLinks) return true;
  parentId_ = TObjectId();
  parentField_ = -1;
  return false;
}

// The old field is released before the new one is tried. If the new field refuses the child,
// SetParent clears its parent facts and the child is left with no parent.
bool TKestrovaneObject::MoveOwnedChild(int fromFieldId, int toFieldId) {
  if (IsInvalid() || !owner_) return false;
  const TLink link = GetRefLink(group_->GetValue(fromFieldId, eKindLink));
  // Only a link that holds a child counts; a plain reference or a missing target answers false
  // with nothing changed.
  TKestrovaneObject* child = link.HoldsChild() ? owner_->GetObjectByRef(link.GetObjectId()) : nullptr;
  if (!child) return false;
  group_->ReleaseLink(fromFieldId);
  return child->SetParent(this, toFieldId);
}

bool TKestrovaneObject::ReleaseOwnedChild(int fieldId) {
  if (IsInvalid() || !owner_) return false;
  const TLink link = GetRefLink(group_->GetValue(fieldId, eKindLink));
  TKestrovaneObject* child = link.HoldsChild() ? owner_->GetObjectByRef(link.GetObjectId()) : nullptr;
  if (!child) return false;
  group_->ReleaseLink(fieldId);
  // The released child keeps no parent id or field.
  child->SetParentFacts(TObjectId(), -1);
  return true;
}

bool TKestrovaneObject::Move(int kind) {
  if (IsInvalid() || !owner_) return false;
  // The handle wraps this object for the project's move.
  TObjectHandle self(this);
  return owner_->MoveObject(self, kind);
}

// Only children are collected, and they are appended to what the list already holds. A single link
// counts when it holds a child. A link list counts only when its first entry is a parent link, and
// then every entry that can be found is added.
void TKestrovaneObject::GetLinkedObjects(TObjectList& list) const {
  if (IsInvalid()) return;
  for (const TFieldDescriptor& field : group_->GetTypeGroup()->GetFields()) {
    void* slot = group_->GetValueAddress(field);
    if (!slot) continue;
    if (field.GetKind() == eKindLink) {
      const TLink& link = GetRefLink(slot);
      if (link.HoldsChild())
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
  // Up to the given number of ancestors are put in front, each followed by ": ". For example, with
  // 2 levels, "Door" under "Room" under "House" gives "House: Room: Door".
  for (int i = 0; i < levels; ++i) {
    if (current->IsInvalid() || !owner_) break;
    TKestrovaneObject* ancestor = owner_->GetObjectByRef(current->parentId_);
    // The walk stops at a missing or invalid ancestor, or at one whose table id is -1.
    if (!ancestor || ancestor->IsInvalid() || ancestor->GetObjectId().GetTableId() == -1) break;
    result = ancestor->GetName().ToWx() + ": " + result;
    current = ancestor;
  }
  return result;
}

TKestrovaneObject* TKestrovaneObject::GetLink(int fieldId) const {
  if (IsInvalid()) return nullptr;
  const TLink& link = GetRefLink(group_->GetValue(fieldId, eKindLink));
  // An any link answers with the project's any object rather than a looked-up target.
  if (link.IsAny()) return owner_ ? owner_->GetAnyObjectPtr() : nullptr;
  if (link.GetObjectId().IsNone() || !owner_) return nullptr;
  return owner_->GetObjectByRef(link.GetObjectId());
}

TObjectId TKestrovaneObject::GetLinkTarget(int fieldId) const {
  if (IsInvalid()) return TObjectId();
  const TLink& link = GetRefLink(group_->GetValue(fieldId, eKindLink));
  // An any link gives an empty id here, the same as an unset link.
  return link.IsAny() ? TObjectId() : link.GetObjectId();
}

bool TKestrovaneObject::GetLinks(int fieldId, int sortMode, TObjectList& list) const {
  if (IsInvalid()) return false;
  // The list is emptied first. Targets that cannot be found are skipped, and sort mode 1 orders
  // the rest stably by order.
  list.clear();
  void* slot = group_->GetValue(fieldId, eKindLinks);
  if (slot)
    for (const TLink& link : GetRefLinks(slot))
      if (TKestrovaneObject* object = owner_->GetObjectByRef(link.GetObjectId())) list.emplace_back(object);
  if (sortMode == 1) SortByOrder(list);
  return !list.empty();
}

bool TKestrovaneObject::GetLinksSorted(int fieldId, TObjectList& list) const {
  if (IsInvalid()) return false;
  list.clear();
  return group_->GetLinkedObjectsSorted(fieldId, list);
}

int TKestrovaneObject::GetMaxLinkedOrder(int fieldId) const {
  if (IsInvalid()) return 0;
  void* slot = group_->GetValue(fieldId, eKindLinks);
  // An invalid object answers 0 and a field that holds no link list answers -1. SetOrder and
  // SetIdentityFields both make the project forget the linked orders it knows.
  if (!slot) return -1;
  return owner_->GetLargestLinkedOrder(id_, fieldId, GetRefLinks(slot));
}

// The first target in link order whose name compares equal is returned. Targets that cannot be
// found are skipped.
TKestrovaneObject* TKestrovaneObject::FindLinkedWhere(const std::string& name, int fieldId, bool ignoreCase) const {
  if (IsInvalid()) return nullptr;
  TUtf8String wanted(name);
  void* slot = group_->GetValue(fieldId, eKindLinks);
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

// Matches are appended to the three parallel vectors, one entry per field. A link list is searched
// only when its first entry is a parent link, and it is reported once even if the target appears
// twice in it.
bool TKestrovaneObject::GetLinkFieldsTo(const TKestrovaneObject* target, std::vector<int>& fieldIds,
                                        std::vector<bool>& isList, std::vector<bool>& parentLinks) const {
  if (IsInvalid() || !target) return false;
  bool found = false;
  for (const TFieldDescriptor& field : group_->GetTypeGroup()->GetFields()) {
    void* slot = group_->GetValueAddress(field);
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
  // A single link is compared directly. Any other kind is looked for as a link list, and a field
  // with no such slot answers false.
  if (group_->GetTypeGroup()->GetType(fieldId) == eKindLink)
    return ObjectIdEquals(GetRefLink(group_->GetValue(fieldId, eKindLink)).GetObjectId(), object->GetObjectId());
  void* slot = group_->GetValue(fieldId, eKindLinks);
  if (!slot) return false;
  const TLinks& links = GetRefLinks(slot);
  return std::any_of(links.begin(), links.end(),
                     [&](const TLink& link) { return ObjectIdEquals(link.GetObjectId(), object->GetObjectId()); });
}

// The two output vectors are cleared and kept parallel. A holder that cannot be found is dropped
// with its field, and a holder that refers through two fields appears twice.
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
  return IsInvalid() ? false : group_->SetLink(fieldId, target, false, notify);
}

bool TKestrovaneObject::ClearLink(int fieldId, bool notify) {
  return IsInvalid() ? false : group_->ClearLink(fieldId, notify);
}

bool TKestrovaneObject::SetLinkAny(int fieldId, bool notify) {
  return IsInvalid() ? false : group_->SetLinkAny(fieldId, notify);
}

bool TKestrovaneObject::RemoveLinkTo(int fieldId, const TObjectId& target, bool notify) {
  return IsInvalid() ? false : group_->RemoveLinkTo(fieldId, target, notify);
}

bool TKestrovaneObject::SetLinks(int fieldId, const TObjectList& list, bool notify) {
  if (IsInvalid()) return false;
  // Whole or not at all: a list with one link the field does not take is
  // refused before the field loses what it holds.
  for (const TObjectHandle& object : list)
    if (!object.GetObjectId().IsNone() && !group_->TakesLink(fieldId, object.GetObjectId())) return false;
  // After the check passes the field is emptied and refilled without notifications. At most one
  // change event is sent, at the end.
  group_->ClearLinks(fieldId);
  for (const TObjectHandle& object : list) group_->SetLink(fieldId, object.GetObjectId(), false, false);
  if (notify) group_->Notify(fieldId, kEventFieldChanged, TObjectId());
  return true;
}

// An invalid object answers with the neutral text.
const TUtf8String& TKestrovaneObject::GetName() const { return IsInvalid() ? Neutral::Text() : group_->GetName(); }

template <class Name>
bool TKestrovaneObject::Rename(Name&& name) {
  if (IsInvalid()) return false;
  TTable* table = nullptr;
  bool hasTable = owner_ && owner_->GetTable(id_.GetTableId(), &table);
  int position = -1;
  // The table position is found under the old name before the rename; -1 stands for not found.
  if (hasTable && !table->FindNamePosition(group_->GetName(), id_.GetObjectId(), &position)) position = -1;
  if (!group_->SetName(std::forward<Name>(name))) return false;
  // The table index is moved from the old position to fit the new name, and the project is marked
  // modified.
  if (hasTable) table->ReindexName(this, position);
  owner_->SetModified(true);
  return true;
}

bool TKestrovaneObject::SetName(const TUtf8String& name) { return Rename(name); }

bool TKestrovaneObject::SetName(TUtf8String&& name) { return Rename(std::move(name)); }

// The answer is one static string that every call clears and refills, so a caller who needs it
// after the next call must copy it. The type group's display name comes first, then the plain
// name.
const std::string& TKestrovaneObject::GetDisplayName() const {
  static std::string text;
  text.clear();
  if (IsInvalid()) return text;
  if (!group_->GetTypeGroup()->GetDisplayName(const_cast<TKestrovaneObject*>(this), text))
    text = GetName().ToWx();
  return text;
}

std::string TKestrovaneObject::GetString(int fieldId) const {
  return IsInvalid() ? std::string() : GetRefString(group_->GetValue(fieldId, eKindString)).ToWx();
}

const TUtf8String& TKestrovaneObject::GetStringRef(int fieldId) const {
  if (IsInvalid()) return Neutral::Text();
  int kind = group_->GetTypeGroup()->GetType(fieldId);
  // A path field is read as a path and every other kind as a string.
  return GetRefString(group_->GetValue(fieldId, kind == eKindPath ? eKindPath : eKindString));
}

std::filesystem::path TKestrovaneObject::GetPath(int fieldId) const {
  return IsInvalid() ? std::filesystem::path() : Utf8ToFileName(GetRefPath(group_->GetValue(fieldId, eKindPath)));
}

const TPoint& TKestrovaneObject::GetPoint(int fieldId) const {
  return IsInvalid() ? Neutral::Point() : GetRefPoint(group_->GetValue(fieldId, eKindPoint));
}

const TRect& TKestrovaneObject::GetRect(int fieldId) const {
  return IsInvalid() ? Neutral::Rect() : GetRefRect(group_->GetValue(fieldId, eKindRect));
}

const TSprite& TKestrovaneObject::GetSprite(int fieldId) const {
  return IsInvalid() ? Neutral::Sprite() : GetRefSprite(group_->GetValue(fieldId, eKindSprite));
}

namespace {
// Copies a stored list into the caller's list; the count is the answer.
template <class List>
int CopyStoredList(const List& stored, List& list) {
  // The stored list is copied into the caller's list, replacing what it held.
  list = stored;
  return static_cast<int>(list.size());
}
}  // namespace

int TKestrovaneObject::GetVRect(int fieldId, TVRect& list) const {
  return IsInvalid() ? 0 : CopyStoredList(GetRefVRect(group_->GetValue(fieldId, eKindVRect)), list);
}
int TKestrovaneObject::GetVSprite(int fieldId, TVSprite& list) const {
  return IsInvalid() ? 0 : CopyStoredList(GetRefVSprite(group_->GetValue(fieldId, eKindVSprite)), list);
}
int TKestrovaneObject::GetVPoint(int fieldId, TVPoint& list) const {
  return IsInvalid() ? 0 : CopyStoredList(GetRefVPoint(group_->GetValue(fieldId, eKindVPoint)), list);
}
int TKestrovaneObject::GetVString(int fieldId, TVString& list) const {
  return IsInvalid() ? 0 : CopyStoredList(GetRefVString(group_->GetValue(fieldId, eKindVString)), list);
}
int TKestrovaneObject::GetVInt(int fieldId, TVInt& list) const {
  return IsInvalid() ? 0 : CopyStoredList(GetRefVInt(group_->GetValue(fieldId, eKindVInt)), list);
}
int TKestrovaneObject::GetVPath(int fieldId, TVString& list) const {
  return IsInvalid() ? 0 : CopyStoredList(GetRefVPath(group_->GetValue(fieldId, eKindVPath)), list);
}
int TKestrovaneObject::GetVFloat(int fieldId, TVFloat& list) const {
  return IsInvalid() ? 0 : CopyStoredList(GetRefVFloat(group_->GetValue(fieldId, eKindVFloat)), list);
}
int TKestrovaneObject::GetVText(int fieldId, TVText& list) const {
  return IsInvalid() ? 0 : CopyStoredList(GetRefVText(group_->GetValue(fieldId, eKindVText)), list);
}

// This hands out a pointer to the stored list instead of a copy. An invalid object points at the
// neutral list and answers a count of 0.
int TKestrovaneObject::GetVTextRef(int fieldId, const TVText** list) const {
  if (IsInvalid()) {
    *list = &Neutral::TextList();
    return 0;
  }
  const TVText& stored = GetRefVText(group_->GetValue(fieldId, eKindVText));
  *list = &stored;
  return static_cast<int>(stored.size());
}

int TKestrovaneObject::GetListSize(int fieldId) const {
  if (IsInvalid()) return 0;
  int kind = group_->GetTypeGroup()->GetType(fieldId);
  // An undeclared field (negative kind) has no slot to read. Kinds not listed in the switch answer
  // 0.
  void* slot = kind < 0 ? nullptr : group_->GetValue(fieldId, kind);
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

bool TKestrovaneObject::StoreValue(int fieldId, const void* value, void* taken, int kind, int mode) {
  if (IsInvalid()) return false;
  TKestrovane* project = owner_;
  // A non-null taken pointer moves the value in; otherwise it is copied. The project is marked
  // modified only when the store succeeds.
  const bool stored =
      taken ? group_->TakeValue(fieldId, taken, kind, mode) : group_->SetValue(fieldId, value, kind, mode);
  if (!stored) return false;
  if (project) project->SetModified(true);
  return true;
}

bool TKestrovaneObject::SetValue(int fieldId, const void* value, int kind, int mode) {
  return StoreValue(fieldId, value, nullptr, kind, mode);
}

bool TKestrovaneObject::TakeValue(int fieldId, void* value, int kind, int mode) {
  // The one pointer is passed both as the value and as taken, which picks the move path.
  return StoreValue(fieldId, value, value, kind, mode);
}

// The converted text is a temporary: it is moved into the field, not copied.
bool TKestrovaneObject::SetString(int fieldId, const std::string& value, int mode) {
  TUtf8String text(value);
  return TakeValue(fieldId, &text, eKindString, mode);
}

bool TKestrovaneObject::SetPath(int fieldId, const std::filesystem::path& value, int mode) {
  // As with SetString, the converted path text is moved into the field.
  TUtf8String text(value);
  return TakeValue(fieldId, &text, eKindPath, mode);
}

void TKestrovaneObject::CopyValuesFrom(const TKestrovaneObject* source, bool withName,
                                       const std::vector<int>* fieldIds) {
  if (IsInvalid() || !source || source->IsInvalid()) return;
  // The object's own name is kept before the copy overwrites it with the source's name.
  TUtf8String ownName = group_->GetName();
  // The copy writes the source's name past the table's name index; ours goes
  // back whatever ends the copy (memory may run out in a later value), so
  // the index stays true, then the object is renamed through it if asked.
  try {
    group_->CopyFrom(*source->group_, false, fieldIds);
  } catch (...) {
    // The id, order and revision the object had are written back together with its name, and then
    // the error goes on to the caller.
    group_->SetIdentity(id_.GetObjectId(), order_, group_->GetRevision(), std::move(ownName));
    throw;
  }
  group_->SetIdentity(id_.GetObjectId(), order_, group_->GetRevision(), std::move(ownName));
  // Renaming goes through SetName, so the table's name index follows the new name.
  if (withName) SetName(source->GetName());
}

void TKestrovaneObject::AddEventHandler(TEventHandlerInterface* handler, int key) {
  if (!IsInvalid()) group_->AddEventHandler(handler, key);
}

void TKestrovaneObject::RemoveEventHandler(TEventHandlerInterface* handler) {
  if (!IsInvalid()) group_->RemoveEventHandler(handler);
}

void TKestrovaneObject::SetIdentityFields(int objectId, int order) {
  // The table id stays and only the object id changes, so validity is worked out again. Orders the
  // project knew are dropped because this object's order changes.
  id_ = TObjectId(Wrap24(objectId), id_.GetTableId());
  UpdateValidity();
  order_ = Wrap24(order);
  if (owner_) owner_->ForgetLinkedOrders();
}

void TKestrovaneObject::SetOrder(int order) {
  order_ = Wrap24(order);
  if (owner_) owner_->ForgetLinkedOrders();
}

void SortByOrder(TObjectList& list) {
  // The sort is stable, so objects with equal orders keep their list order. Each handle is
  // dereferenced, so each must hold an object.
  std::stable_sort(list.begin(), list.end(), [](const TObjectHandle& a, const TObjectHandle& b) {
    return a.Get()->GetOrder() < b.Get()->GetOrder();
  });
}
