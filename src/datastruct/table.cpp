// Object creation, lookups by id and name, sibling order and import batches
// of one table.
#include "datastruct/table.h"

#include <algorithm>
#include <utility>

#include "baselib/log.h"
#include "baselib/xmlNames.h"
#include "datastruct/kestrovane.h"
#include "datastruct/freeIds.h"
#include "datastruct/kestrovaneobject.h"
#include "datastruct/listRoom.h"
#include "datastruct/objecthandle.h"
#include "datastruct/typegrp.h"

namespace {

bool NameLess(const TKestrovaneObject* a, const TKestrovaneObject* b) { return a->GetName().Compare(b->GetName()) < 0; }

auto LowerBoundByName(const std::vector<TKestrovaneObject*>& index, const TUtf8String& name) {
  return std::lower_bound(index.begin(), index.end(), name,
                          [](const TKestrovaneObject* object, const TUtf8String& wanted) {
                            return object->GetName().Compare(wanted) < 0;
                          });
}

auto LowerBoundById(const std::vector<TKestrovaneObject*>& objects, int id) {
  return std::lower_bound(objects.begin(), objects.end(), id, [](const TKestrovaneObject* object, int wanted) {
    return object->GetObjectId().GetObjectId() < wanted;
  });
}

}  // namespace

TTable::TTable(TKestrovane* project, int xmlId, int tableId, const std::string& kesName, TTypeGroup* typeGroup,
               int activeField)
    : tableId_(tableId), xmlId_(xmlId), kesName_(kesName), typeGroup_(typeGroup), activeField_(activeField),
      owner_(project) {}

TTable::~TTable() { Clear(); }

bool TTable::IsSavegameOnly() const { return typeGroup_ && typeGroup_->GetMode() == 1; }

void TTable::TUnplacedObjectFree::operator()(TKestrovaneObject* object) const noexcept {
  // Its id is new to the index: each record of it is one its values made.
  // A reader's object, id still unset, has no values yet, and other such
  // objects may share its id.
  TKestrovane* project = object->GetOwner();
  if (project && object->GetObjectId().GetObjectId() >= 0) project->RemoveBackLinksFrom(object->GetObjectId());
  object->Delete(false, true);
}

void TTable::MakeRoomForOne() {
  MakeRoomFor(objects_, 1);
  if (nameIndexBuilt_) MakeRoomFor(pendingNames_, 1);
}

TKestrovaneObject* TTable::AppendNew(TUnplacedObject object) {
  MakeRoomForOne();
  objects_.push_back(object.get());
  if (nameIndexBuilt_) pendingNames_.push_back(object.get());
  return object.release();
}

TKestrovaneObject* TTable::InsertNew(TUnplacedObject object) {
  MakeRoomForOne();
  const int32_t id = object->GetObjectId().GetObjectId();
  if (objects_.empty() || objects_.back()->GetObjectId().GetObjectId() < id)
    objects_.push_back(object.get());
  else
    objects_.insert(LowerBoundById(objects_, id), object.get());
  if (nameIndexBuilt_) pendingNames_.push_back(object.get());
  return object.release();
}

// A new object never takes an id that an object of its table holds: the
// counter stays at or above every id held and never wraps past the top of
// the 24-bit range (a wrapped one handed out id 1 again); there a new
// object takes the lowest free id, and a table whose every id is held
// makes none.
int32_t TTable::TakeNewId() {
  if (nextId_ < 0) nextId_ = 0;
  if (nextId_ < kInt24Max && !FindObject(nextId_ + 1)) return ++nextId_;
  const int32_t id =
      LowestFreeId(objects_, [](const TKestrovaneObject* object) { return object->GetObjectId().GetObjectId(); });
  if (id < 0)
    LOG_ERR("Table %s (id: %d) holds an object of every id: no new object can be made.",
            TXMLNames::GetXMLNameUtf8(xmlId_), tableId_);
  return id;
}

void TTable::CountId(int32_t id) {
  if (id >= nextId_) nextId_ = id < kInt24Max ? id + 1 : kInt24Max;
}

// Whatever makes it while the game plays: a savegame's load too, for an
// object of the state that the running game lacks (one the saving run made
// in play). No game file holds it, so the next load sets it aside as it
// does the run's own, and loads the same whatever state came before.
TTable::TUnplacedObject TTable::Make(int id, int order) const {
  TUnplacedObject object(TKestrovaneObject::Create(id, order, tableId_, owner_, typeGroup_));
  if (owner_ && owner_->IsPlaying()) object->flags_ |= TKestrovaneObject::kFlagMadeInPlay;
  return object;
}

TKestrovaneObject* TTable::NewObject(TKestrovaneObject* parent, int parentField, bool runInitCallback) {
  if (nextId_ < 0) nextId_ = 0;
  int order = nextId_;
  if (parent && !parent->IsInvalid() && parent->GetFieldKind(parentField) == eKindLinks)
    order = std::max(parent->GetMaxLinkedOrder(parentField), -1) + 1;
  const int32_t id = TakeNewId();
  if (id < 0) return nullptr;
  // In its table before the parent's field takes it: the field's rule may
  // ask what the object is (one the running game made, savegameLinkJudge.h).
  TKestrovaneObject* object = InsertNew(Make(id, order));
  if (!object->SetParent(parent, parentField)) {
    // The parent's field does not take it (logged): no object is made.
    object->Retain();
    RemoveObject(object);
    object->Delete(false, true);
    return nullptr;
  }
  if (runInitCallback) typeGroup_->RunInitCallback(object);
  return object;
}

TKestrovaneObject* TTable::CreateObjectWithId(int id, int order) {
  if (FindObject(id)) return nullptr;
  TKestrovaneObject* object = InsertNew(Make(id, order));
  CountId(id);
  return object;
}

TKestrovaneObject* TTable::CreateEmptyObject() { return AppendNew(Make(-1, static_cast<int>(objects_.size()))); }

TKestrovaneObject* TTable::CreateActiveObject(const TObjectId& projectObject) {
  TKestrovaneObject* object = NewObject(nullptr, -1, true);
  if (!object) return nullptr;
  if (activeField_ == -1) {
    LOG_WARN("TTable::CreateActiveObject: table %s (id: %d) does not store active objects", TXMLNames::GetXMLNameUtf8(xmlId_),
             xmlId_);
    return object;
  }
  if (projectObject.IsNone()) return object;
  if (object->GetDataGroup()->AddLink(activeField_, projectObject, false)) return object;
  // An active copy of what its table holds no copies of (logged) is made
  // for nothing: the game would read the object as one of those.
  TObjectHandle(object).Delete();
  return nullptr;
}

TKestrovaneObject* TTable::DuplicateObject(TKestrovaneObject* source, const TObjectId& newParentId, int parentField) {
  if (!source || source->IsInvalid()) return nullptr;
  const int32_t id = TakeNewId();
  if (id < 0) return nullptr;
  // A copy placed among the objects held is noted, or the batch's remap
  // would pass over it.
  const bool amongHeld = batchOpen_ && id <= batchLargestId_;
  if (amongHeld) MakeRoomFor(batchCopiesAmongHeld_, 1);
  TUnplacedObject object = Make(id, source->GetOrder());
  object->GetDataGroup()->CopyFrom(*source->GetDataGroup(), true, nullptr);
  if (newParentId.IsNone()) {
    object->SetParentFacts(source->GetParentId(), source->GetParentField());
  } else {
    object->SetParentFacts(newParentId, parentField);
    object->SetOrder(-1);  // placed when the batch's parent links are made
  }
  TKestrovaneObject* copy = InsertNew(std::move(object));
  if (amongHeld) batchCopiesAmongHeld_.push_back(id);
  return copy;
}

TKestrovaneObject* TTable::FindObject(int id) const {
  // Ids are handed out one after another, so in most tables an object sits
  // as far from the first as its id is: that place is tried first, which
  // spares the search on every link followed in a large table.
  if (!objects_.empty()) {
    const int64_t guess = int64_t{id} - objects_.front()->GetObjectId().GetObjectId();
    if (guess >= 0 && guess < static_cast<int64_t>(objects_.size()) &&
        objects_[static_cast<size_t>(guess)]->GetObjectId().GetObjectId() == id)
      return objects_[static_cast<size_t>(guess)];
  }
  auto it = LowerBoundById(objects_, id);
  if (it == objects_.end() || (*it)->GetObjectId().GetObjectId() != id) return nullptr;
  return *it;
}

bool TTable::GetObject(int id, TObjectHandle* out, bool quiet) const {
  TKestrovaneObject* object = FindObject(id);
  if (!object) {
    if (!quiet) LOG_WARN("Can't find object %ld in table %s", static_cast<long>(id), TXMLNames::GetXMLNameUtf8(xmlId_));
    return false;
  }
  if (out) out->Reset(object);
  return true;
}

void TTable::MergePendingNames() {
  if (!nameIndexBuilt_) {
    nameIndex_ = objects_;
    std::stable_sort(nameIndex_.begin(), nameIndex_.end(), NameLess);
    pendingNames_.clear();
    nameIndexBuilt_ = true;
    return;
  }
  if (pendingNames_.empty()) return;
  std::stable_sort(pendingNames_.begin(), pendingNames_.end(), NameLess);
  if (nameIndex_.empty()) {
    nameIndex_ = pendingNames_;
  } else {
    // The index's whole room first: a merge that memory cut short between
    // two names would leave the first both indexed and pending.
    MakeRoomFor(nameIndex_, pendingNames_.size());
    for (TKestrovaneObject* object : pendingNames_)
      nameIndex_.insert(LowerBoundByName(nameIndex_, object->GetName()), object);
  }
  pendingNames_.clear();
}

bool TTable::FindObjectByName(const std::string& name, TObjectHandle* out) {
  MergePendingNames();
  TUtf8String wanted(name);
  auto it = LowerBoundByName(nameIndex_, wanted);
  if (it == nameIndex_.end() || (*it)->GetName().Compare(wanted) != 0) return false;
  if (out) out->Reset(*it);
  return true;
}

TKestrovaneObject* TTable::GetActiveObject(const TObjectId& projectObject) const {
  if (activeField_ == -1) {
    LOG_WARN("TTable::GetActiveObject: table %s (id: %d) does not store active objects", TXMLNames::GetXMLNameUtf8(xmlId_),
             xmlId_);
    return nullptr;
  }
  for (TKestrovaneObject* object : objects_) {
    if (object->IsInvalid()) continue;
    const TFieldDescriptor& field = typeGroup_->GetTypeData(activeField_);
    if (field.GetKind() != eKindLink) return nullptr;
    const TLink& link = GetRefLink(object->GetDataGroup()->GetValueAddress(field));
    if (!link.GetObjectId().IsNone() && ObjectIdEquals(link.GetObjectId(), projectObject)) return object;
  }
  return nullptr;
}

bool TTable::GetObjects(TObjectList* list, bool byOrder) const {
  list->clear();
  list->reserve(objects_.size());
  for (TKestrovaneObject* object : objects_) list->emplace_back(object);
  if (byOrder) SortByOrder(*list);
  return true;
}

bool TTable::FindNamePosition(const TUtf8String& name, int id, int* position) const {
  if (!nameIndexBuilt_) return false;
  for (auto it = LowerBoundByName(nameIndex_, name); it != nameIndex_.end() && (*it)->GetName().Compare(name) == 0;
       ++it)
    if ((*it)->GetObjectId().GetObjectId() == id) {
      *position = static_cast<int>(it - nameIndex_.begin());
      return true;
    }
  return false;
}

void TTable::ReindexName(TKestrovaneObject* object, int position) {
  if (!nameIndexBuilt_) return;
  if (std::find(pendingNames_.begin(), pendingNames_.end(), object) != pendingNames_.end()) return;
  if (position >= 0 && static_cast<size_t>(position) < nameIndex_.size() && nameIndex_[static_cast<size_t>(position)] == object)
    nameIndex_.erase(nameIndex_.begin() + position);
  else if (auto it = std::find(nameIndex_.begin(), nameIndex_.end(), object); it != nameIndex_.end())
    nameIndex_.erase(it);
  else
    return;
  nameIndex_.insert(LowerBoundByName(nameIndex_, object->GetName()), object);
}

bool TTable::RemoveObject(TKestrovaneObject* object) {
  if (!TakeOut(object)) return false;
  // Held elsewhere, it outlives its place in the table, and the records of
  // its links must not: its id may be handed out again. One that the
  // table's reference was the last of takes them as it goes.
  if (object->GetRefCount() > 1) object->LeaveBackLinkIndex();
  object->Release();
  return true;
}

bool TTable::TakeOut(TKestrovaneObject* object) {
  if (!object) return false;
  int position = -1;
  if (FindNamePosition(object->GetName(), object->GetObjectId().GetObjectId(), &position) &&
      nameIndex_[static_cast<size_t>(position)] == object) {
    nameIndex_.erase(nameIndex_.begin() + position);
  } else if (auto pending = std::find(pendingNames_.begin(), pendingNames_.end(), object);
             pending != pendingNames_.end()) {
    pendingNames_.erase(pending);
  } else if (auto indexed = std::find(nameIndex_.begin(), nameIndex_.end(), object); indexed != nameIndex_.end()) {
    // Found by address when its name or id no longer leads to it: the index
    // must never keep a pointer to an object the table let go.
    nameIndex_.erase(indexed);
  }
  auto it = LowerBoundById(objects_, object->GetObjectId().GetObjectId());
  if (it == objects_.end() || *it != object) it = std::find(objects_.begin(), objects_.end(), object);
  if (it == objects_.end()) return false;
  objects_.erase(it);
  // Links to it find nothing from now on.
  if (owner_) owner_->ForgetLinkedOrders();
  return true;
}

void TTable::Clear() {
  nextId_ = 0;
  gameFileNextId_ = -1;
  versionedId_ = -1;
  std::vector<TKestrovaneObject*> objects;
  objects.swap(objects_);
  ForgetNames();
  if (owner_) owner_->ForgetLinkedOrders();
  // The values (mostly small texts) go before the objects. Freed object by
  // object, the objects' blocks merge into a growing free area, and once it
  // passes 64 KB glibc sweeps its lists of small freed blocks at every free
  // that grows it: one sweep per object instead of one in all.
  for (TKestrovaneObject* object : objects) object->DropDataGroup();
  for (TKestrovaneObject* object : objects) object->Delete(false, true);
}

TTable::TContents TTable::TakeContents() {
  TContents taken{std::move(objects_), nextId_, versionedId_};
  objects_.clear();
  nextId_ = 0;
  versionedId_ = -1;
  ForgetNames();
  if (owner_) owner_->ForgetLinkedOrders();
  return taken;
}

std::vector<TKestrovaneObject*> TTable::PutBackContents(TContents&& contents) {
  std::vector<TKestrovaneObject*> held = std::move(objects_);
  objects_ = std::move(contents.objects);
  nextId_ = contents.nextId;
  versionedId_ = contents.versionedId;
  ForgetNames();
  if (owner_) owner_->ForgetLinkedOrders();
  return held;
}

void TTable::ForgetNames() {
  nameIndex_.clear();
  pendingNames_.clear();
  nameIndexBuilt_ = false;
}

void TTable::ClearIfSavegameOnly() {
  if (IsSavegameOnly()) Clear();
}

void TTable::RaiseNextId(int id) { CountId(id); }

void TTable::ReturnToGameFileIds() {
  if (gameFileNextId_ < 0) return;
  nextId_ = gameFileNextId_;
  // Still at or above every id held.
  if (!objects_.empty()) nextId_ = std::max(nextId_, objects_.back()->GetObjectId().GetObjectId());
}

void TTable::AllocateObsoleteBlocks() {
  if (!typeGroup_ || typeGroup_->GetMode() != 2) return;
  for (TKestrovaneObject* object : objects_)
    if (object->GetDataGroup()) object->GetDataGroup()->AllocateObsoleteBlock();
}

void TTable::FreeObsoleteValues() {
  for (TKestrovaneObject* object : objects_)
    if (object->GetDataGroup()) object->GetDataGroup()->FreeObsoleteValues();
}

bool TTable::Siblings(TKestrovaneObject* object, TObjectList& siblings, size_t& index) const {
  if (!object || object->IsInvalid() || !owner_) return false;
  TKestrovaneObject* parent = object->GetParent();
  if (!parent || parent->IsInvalid()) return false;
  parent->GetLinksSorted(object->GetParentField(), siblings);
  auto it = std::find_if(siblings.begin(), siblings.end(),
                         [&](const TObjectHandle& sibling) { return sibling.Get() == object; });
  if (it == siblings.end()) return false;
  index = static_cast<size_t>(it - siblings.begin());
  return true;
}

namespace {
void SwapOrders(TKestrovaneObject* a, TKestrovaneObject* b) {
  int order = a->GetOrder();
  a->SetOrder(b->GetOrder());
  b->SetOrder(order);
}
}  // namespace

bool TTable::MoveToPrevious(TKestrovaneObject* object) {
  TObjectList siblings;
  size_t index = 0;
  if (!Siblings(object, siblings, index) || index == 0) return false;
  SwapOrders(object, siblings[index - 1].Get());
  return true;
}

bool TTable::MoveToNext(TKestrovaneObject* object) {
  TObjectList siblings;
  size_t index = 0;
  if (!Siblings(object, siblings, index) || index + 1 >= siblings.size()) return false;
  SwapOrders(object, siblings[index + 1].Get());
  return true;
}

bool TTable::MoveToFirst(TKestrovaneObject* object) {
  TObjectList siblings;
  size_t index = 0;
  if (!Siblings(object, siblings, index) || index == 0) return false;
  for (size_t i = index; i > 0; --i) SwapOrders(siblings[i].Get(), siblings[i - 1].Get()), std::swap(siblings[i], siblings[i - 1]);
  return true;
}

bool TTable::MoveToLast(TKestrovaneObject* object) {
  TObjectList siblings;
  size_t index = 0;
  if (!Siblings(object, siblings, index) || index + 1 >= siblings.size()) return false;
  for (size_t i = index; i + 1 < siblings.size(); ++i)
    SwapOrders(siblings[i].Get(), siblings[i + 1].Get()), std::swap(siblings[i], siblings[i + 1]);
  return true;
}

void TTable::RecordObjectCount() {
  batchOpen_ = true;
  batchLargestId_ = objects_.empty() ? -1 : objects_.back()->GetObjectId().GetObjectId();
  batchCopiesAmongHeld_.clear();
}

void TTable::RemapDuplicate(TKestrovaneObject* copy) {
  if (copy->IsInvalid()) return;
  TObjectId duplicateParent = owner_->LookupDuplicateId(copy->GetParentId());
  if (!duplicateParent.IsNone()) {
    copy->SetParentFacts(duplicateParent, copy->GetParentField());
  } else if (TKestrovaneObject* parent = owner_->GetObjectByRef(copy->GetParentId()); parent && !parent->IsInvalid()) {
    int field = copy->GetParentField();
    if (parent->GetFieldKind(field) == eKindLinks && copy->GetOrder() == -1)
      copy->SetOrder(std::max(parent->GetMaxLinkedOrder(field), -1) + 1);
    parent->GetDataGroup()->SetOwnedLink(field, copy->GetObjectId(), false);
  }
  copy->GetDataGroup()->RemapLinks();
}

void TTable::RemapDuplicateLinks() {
  if (!batchOpen_) return;
  // By index: a parent's link replaced may take objects out of the table.
  const auto pastHeld = std::upper_bound(objects_.begin(), objects_.end(), batchLargestId_,
                                         [](int32_t largest, const TKestrovaneObject* object) {
                                           return largest < object->GetObjectId().GetObjectId();
                                         });
  for (size_t i = static_cast<size_t>(pastHeld - objects_.begin()); i < objects_.size(); ++i)
    RemapDuplicate(objects_[i]);
  for (int32_t id : batchCopiesAmongHeld_)
    if (TKestrovaneObject* copy = FindObject(id)) RemapDuplicate(copy);
  batchOpen_ = false;
  batchCopiesAmongHeld_.clear();
}
