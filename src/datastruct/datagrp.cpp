// Value storage, the notification modes, link upkeep and watchers of one
// data object.
#include "datastruct/datagrp.h"

#include <algorithm>
#include <utility>

#include "baselib/log.h"
#include "baselib/xmlNames.h"
#include "datastruct/data.h"
#include "datastruct/kestrovane.h"
#include "datastruct/kestrovaneobject.h"
#include "datastruct/objecthandle.h"
#include "datastruct/savegameLinkJudge.h"

namespace {

std::unique_ptr<std::byte[]> NewBlock(int size) {
  // A size of zero or less gives no block. Every user of a block pointer treats null as "no fields
  // in this block".
  if (size <= 0) return nullptr;
  return std::unique_ptr<std::byte[]>(new std::byte[static_cast<size_t>(size)]);
}

bool IsTextKind(int kind) { return kind == eKindString || kind == eKindPath; }

}  // namespace

// The regular block uses the caller's storage when given, and only otherwise one owned here. The
// obsolete-field block exists only when its size is above zero.
TDataGroup::TDataGroup(TTypeGroup* typeGroup, TKestrovaneObject* owner, std::byte* block0Storage)
    : typeGroup_(typeGroup), owner_(owner) {
  if (!TKestrovane::GetNoNamesFlag()) name_ = GetDefaultObjectName();
  if (typeGroup_->GetBlockSize() > 0) {
    if (!block0Storage) {
      ownBlock0_ = NewBlock(typeGroup_->GetBlockSize());
      block0Storage = ownBlock0_.get();
    }
    block0_ = block0Storage;
  }
  block1_ = NewBlock(typeGroup_->GetObsoleteBlockSize());
  // Each block constructs only the fields of its own obsolete flag, because field offsets are
  // relative to the block that holds them. A null block is skipped.
  ConstructBlock(block0_, false);
  ConstructBlock(block1_.get(), true);
}

TDataGroup::~TDataGroup() {
  // Every TGuard still on the stack learns that this object is gone, so code that was running a
  // callback can stop before touching members.
  for (TGuard* guard = guards_; guard; guard = guard->next) guard->alive = false;
  // Passing this as holder lets link values leave the back-link index as they are destroyed.
  DestroyBlock(block0_, false);
  DestroyBlock(block1_.get(), true);
}

void TDataGroup::ConstructBlock(std::byte* block, bool obsolete) {
  if (!block) return;
  for (const TFieldDescriptor& field : typeGroup_->GetFields())
    if (field.IsObsolete() == obsolete) ConstructValue(field.GetKind(), block + field.GetOffset());
}

void TDataGroup::DestroyBlock(std::byte* block, bool obsolete) {
  if (!block) return;
  for (const TFieldDescriptor& field : typeGroup_->GetFields())
    if (field.IsObsolete() == obsolete) DestroyValue(field.GetKind(), block + field.GetOffset(), this);
}

void TDataGroup::AllocateObsoleteBlock() {
  // Calling it again, or when there are no obsolete fields, does nothing.
  if (block1_ || typeGroup_->GetObsoleteBlockSize() <= 0) return;
  block1_ = NewBlock(typeGroup_->GetObsoleteBlockSize());
  ConstructBlock(block1_.get(), true);
}

void TDataGroup::FreeObsoleteValues() {
  if (!block1_) return;
  // Values are destroyed before the memory goes. Afterwards GetValueAddress answers null for every
  // obsolete field.
  DestroyBlock(block1_.get(), true);
  block1_.reset();
}

void* TDataGroup::GetValueAddress(const TFieldDescriptor& field) const {
  std::byte* block = field.IsObsolete() ? block1_.get() : block0_;
  // A negative offset marks a field with no slot in this object.
  if (!block || field.GetOffset() < 0) return nullptr;
  return block + field.GetOffset();
}

void* TDataGroup::ReportMissingField(int fieldId) const {
  LOG_WARN("TDataGroup::GetValue: Cannot find field in object: %s", TXMLNames::GetXMLNameUtf8(fieldId));
  // Answers null, so the call can stand in for a missing slot.
  return nullptr;
}

void* TDataGroup::ReportEmptyField() const {
  LOG_WARN("TDataGroup::GetValue: empty field");
  return nullptr;
}

TKestrovane* TDataGroup::Project() const { return owner_ ? owner_->GetOwner() : nullptr; }

const TObjectId& TDataGroup::OwnerId() const { return owner_->GetObjectId(); }

void TDataGroup::MarkModified() const {
  if (TKestrovane* project = Project()) project->SetModified(true);
}

void TDataGroup::ForgetLinkedOrders() const {
  if (TKestrovane* project = Project()) project->ForgetLinkedOrders();
}

TKestrovane* TDataGroup::IndexingProject() const {
  // Once the owner has left its table, back-link records are neither added nor removed for it.
  return owner_ && !owner_->HasLeftItsTable() ? owner_->GetOwner() : nullptr;
}

void TDataGroup::AddBackLink(const TObjectId& target, int fieldId) const {
  if (TKestrovane* project = IndexingProject()) project->AddBackLink(OwnerId(), target, fieldId, true);
}

void TDataGroup::MakeRoomForBackLinks(size_t count) const {
  if (TKestrovane* project = IndexingProject()) project->MakeRoomForBackLinks(count);
}

void TDataGroup::RemoveBackLink(const TObjectId& target, int fieldId) const {
  if (TKestrovane* project = IndexingProject()) project->RemoveBackLink(OwnerId(), target, fieldId);
}

void TDataGroup::ForgetBackLink(const TLink& link) {
  TKestrovane* project = IndexingProject();
  // A project that is clearing all its data drops the whole index anyway, so single records are
  // not removed then. Links without a record are skipped.
  if (!project || project->IsClearing()) return;
  if (!link.IsBackLinked()) return;
  project->RemoveBackLink(OwnerId(), link.GetObjectId(), link.GetFieldId());
}

void TDataGroup::SetRevision(int revision) { revision_ = Wrap24(revision); }

size_t TDataGroup::GetMemorySize() const {
  // The fixed part counts the object and its regular block. GetValueMemorySize adds what each
  // value holds beyond its slot.
  size_t total = sizeof(TDataGroup) + static_cast<size_t>(std::max(0, typeGroup_->GetBlockSize()));
  for (const TFieldDescriptor& field : typeGroup_->GetFields())
    if (void* slot = GetValueAddress(field)) total += GetValueMemorySize(field.GetKind(), slot);
  return total;
}

bool TDataGroup::GetLinkedObjectsSorted(int fieldId, std::vector<TObjectHandle>& list) {
  // Always answers true. The list stays empty when the field or project is missing. Links whose
  // target cannot be found are left out before sorting.
  list.clear();
  void* slot = GetValue(fieldId, eKindLinks);
  if (!slot) return true;
  TKestrovane* project = Project();
  if (!project) return true;
  for (const TLink& link : GetRefLinks(slot))
    if (TKestrovaneObject* object = project->GetObjectByRef(link.GetObjectId())) list.emplace_back(object);
  SortByOrder(list);
  return true;
}

bool TDataGroup::SetValue(int fieldId, const void* value, int kind, int mode) {
  return StoreValue(fieldId, value, nullptr, kind, mode);
}

bool TDataGroup::TakeValue(int fieldId, void* value, int kind, int mode) {
  // The value is passed as both source and taken, so StoreValue moves it out and leaves the
  // caller's value emptied.
  return StoreValue(fieldId, value, value, kind, mode);
}

bool TDataGroup::StoreValue(int fieldId, const void* value, void* taken, int kind, int mode) {
  const TFieldDescriptor& field = typeGroup_->GetTypeData(fieldId);
  // String and path are interchangeable, so a path can be stored into a string field and the
  // reverse. Any other kind mismatch is refused.
  if (field.GetKind() != kind && !(IsTextKind(field.GetKind()) && IsTextKind(kind))) return false;
  void* slot = GetValueAddress(field);
  if (!slot) {
    // An absent block would make the compare and write touch nothing valid.
    ReportEmptyField();
    return false;
  }
  // kWriteNotify skips the comparison and always writes and notifies. Any other mode stops here
  // when the value is equal: it answers true without marking the project modified or notifying
  // anyone.
  if (mode != kWriteNotify && CompareValue(field.GetKind(), slot, value) == 0) return true;
  MarkModified();
  if (taken)
    MoveValue(field.GetKind(), slot, taken);
  else
    AssignValue(field.GetKind(), slot, value);
  // kWriteOnChange writes silently. Every other mode notifies handlers with no linked object.
  if (mode != kWriteOnChange) Notify(fieldId, kEventFieldChanged, TObjectId());
  return true;
}

template <class Name>
bool TDataGroup::StoreName(Name&& name) {
  // An equal name answers false, so the caller can tell that nothing changed and the project was
  // not marked.
  if (name_.Equals(name)) return false;
  name_ = std::forward<Name>(name);
  MarkModified();
  return true;
}

bool TDataGroup::SetName(const TUtf8String& name) { return StoreName(name); }

bool TDataGroup::SetName(TUtf8String&& name) { return StoreName(std::move(name)); }

// Sets the identity, revision and name without marking the project modified and without notifying
// handlers.
void TDataGroup::SetIdentity(int id, int order, int revision, TUtf8String name) {
  owner_->SetIdentityFields(id, order);
  revision_ = Wrap24(revision);
  name_ = std::move(name);
}

bool TDataGroup::SetLink(int fieldId, const TObjectId& target, bool owned, bool notify) {
  const TFieldDescriptor& field = typeGroup_->GetTypeData(fieldId);
  void* slot = GetValueAddress(field);
  if (!slot) return false;
  if (field.GetKind() == eKindLink) {
    TLink newLink(target, fieldId, owned);
    // A copy, because the slot is overwritten below while the old target is still needed for
    // removal and notification.
    const TLink old = GetRefLink(slot);
    if (old == newLink) return true;
    TKestrovane* project = Project();
    // The project's own child in a field of savegame state is no object
    // the game made there: set to it, the field keeps owning it; replaced,
    // it stays in the project, which the savegames written before bring
    // back (savegameLinkJudge.h).
    const bool projectsOwn = old.HoldsChild() && project && HoldsProjectsOwnChildren(*project, *owner_, field);
    // The project's own child, asked for again without ownership, stays exactly as it is.
    if (projectsOwn && !owned && ObjectIdEquals(old.GetObjectId(), target)) return true;
    // A refused link leaves the field and the index untouched.
    if (!TakesLink(field, newLink)) return false;
    // RemoveLinkTo can notify handlers that destroy this object. The guard tells SetLink to return
    // without touching members.
    TGuard guard(this);
    TObjectId oldTarget = old.GetObjectId();
    // The link is stored only with its record: room for it is made while
    // the field still holds the old link whole, and again once an old
    // child's going (whose watchers may link anew) has emptied the field.
    if (newLink.IsBackLinked()) MakeRoomForBackLinks(1);
    // The project's own child is handed to ForgetReadLink rather than detached, so it stays in the
    // project.
    if (projectsOwn) {
      project->ForgetReadLink(OwnerId(), old);
    } else if (old.IsParentLink()) {
      // For a parent link, RemoveLinkTo empties the field, notifies handlers and detaches the old
      // child.
      RemoveLinkTo(fieldId, oldTarget, notify);
      if (!guard.alive) return true;
      if (newLink.IsBackLinked()) MakeRoomForBackLinks(1);
    } else if (!oldTarget.IsNone()) {
      // The record is removed under the field id the old link carries.
      RemoveBackLink(oldTarget, old.GetFieldId());
    }
    GetRefLink(slot) = newLink;
    MarkModified();
    // The record is added only after the store, so the index matches what the field holds.
    if (newLink.IsBackLinked()) AddBackLink(target, fieldId);
    // Handlers get the previous target, not the new one.
    if (notify) Notify(fieldId, kEventFieldChanged, oldTarget);
    return true;
  }
  if (field.GetKind() == eKindLinks) {
    // An empty target is refused. The list has no duplicate check, so linking the same target
    // twice appends it twice.
    if (target.IsNone() || !TakesLink(field, TLink(target, fieldId, owned))) return false;
    // Owned entries get no record. Non-owned ones have room made before the list changes.
    if (!owned) MakeRoomForBackLinks(1);
    MarkModified();
    GetRefLinks(slot).emplace_back(target, fieldId, owned);
    if (!owned) AddBackLink(target, fieldId);
    return true;
  }
  return false;
}

bool TDataGroup::TakesLink(const TFieldDescriptor& field, const TLink& link) const {
  const TKestrovane* project = Project();
  // Without a project, every link is taken.
  return !project || TakesSavegameLink(*project, *owner_, field, link);
}

bool TDataGroup::TakesLink(int fieldId, const TObjectId& target) const {
  const TFieldDescriptor& field = typeGroup_->GetTypeData(fieldId);
  // Any field that is not a link kind refuses. Link fields judge the target as a non-owned link.
  return field.GetKind() != eKindLink && field.GetKind() != eKindLinks ? false
                                                                      : TakesLink(field, TLink(target, fieldId, false));
}

bool TDataGroup::SetLinkAny(int fieldId, bool notify) {
  const TFieldDescriptor& field = typeGroup_->GetTypeData(fieldId);
  void* slot = GetValueAddress(field);
  if (field.GetKind() != eKindLink || !slot || !TakesLink(field, TLink(true))) return false;
  TKestrovane* project = Project();
  TGuard guard(this);
  // Clearing through SetLink first drops the old record and detaches any owned child. No
  // notification is sent there.
  SetLink(fieldId, TObjectId(), false, false);
  if (!guard.alive) return true;
  // The any link holds no target, so it gets no back-link record.
  GetRefLink(slot) = TLink(true);
  if (notify) NotifyAndSurvive(fieldId, kEventFieldChanged, TObjectId());
  // The project pointer was read before any callback, so marking it modified reads no member of
  // this possibly destroyed object.
  if (project) project->SetModified(true);
  return true;
}

bool TDataGroup::RemoveLinkTo(int fieldId, const TObjectId& target, bool notify) {
  // For a single link field, the target only has to be non-empty: the field is cleared whatever it
  // holds.
  if (target.IsNone()) return false;
  const TFieldDescriptor& field = typeGroup_->GetTypeData(fieldId);
  void* slot = GetValueAddress(field);
  if (!slot) return false;
  TKestrovane* project = Project();
  TObjectId orphan;
  if (field.GetKind() == eKindLink) {
    TLink& link = GetRefLink(slot);
    TObjectId oldTarget = link.GetObjectId();
    // An owned child is detached only after the field is cleared, through DetachOrphan below.
    if (link.IsParentLink())
      orphan = oldTarget;
    else if (!oldTarget.IsNone())
      // The record of what the link actually holds, so no stale record can
      // later clear this field on behalf of another object.
      RemoveBackLink(oldTarget, link.GetFieldId());
    link.Reset();
    if (project) project->SetModified(true);
    if (notify) NotifyAndSurvive(fieldId, kEventFieldChanged, oldTarget);
  } else if (field.GetKind() == eKindLinks) {
    TLinks& links = GetRefLinks(slot);
    auto it = std::find_if(links.begin(), links.end(),
                           [&](const TLink& link) { return ObjectIdEquals(link.GetObjectId(), target); });
    if (it == links.end()) return false;
    if (it->IsParentLink())
      orphan = it->GetObjectId();
    else
      RemoveBackLink(it->GetObjectId(), it->GetFieldId());
    links.erase(it);
    if (project) {
      project->SetModified(true);
      // The cached order of linked objects depends on the list, so it is dropped.
      project->ForgetLinkedOrders();
    }
  } else {
    return false;
  }
  if (!orphan.IsNone()) DetachOrphan(project, orphan, fieldId);
  return true;
}

// Clears the field without detaching an owned child and without notifying, so the child stays
// where it is.
bool TDataGroup::ReleaseLink(int fieldId) {
  const TFieldDescriptor& field = typeGroup_->GetTypeData(fieldId);
  void* slot = GetValueAddress(field);
  if (field.GetKind() != eKindLink || !slot) return false;
  TLink& link = GetRefLink(slot);
  if (link.IsBackLinked()) RemoveBackLink(link.GetObjectId(), link.GetFieldId());
  link.Reset();
  MarkModified();
  return true;
}

void TDataGroup::DetachOrphan(TKestrovane* project, const TObjectId& orphan, int fieldId) const {
  if (!project) return;
  // The child is detached only while it still records this owner and field, so a child that has
  // since moved elsewhere is left alone.
  if (TKestrovaneObject* child = project->GetObjectByRef(orphan); child && child->IsOwnedBy(OwnerId(), fieldId))
    project->DetachOwnedChildren(child);
}

void TDataGroup::ClearLinks(int fieldId) {
  void* slot = GetValue(fieldId, eKindLinks);
  if (!slot) return;
  MarkModified();
  ForgetLinkedOrders();
  TLinks& links = GetRefLinks(slot);
  // The loop always takes the front. An owned child goes through RemoveLinkTo, which erases it and
  // detaches the child.
  while (!links.empty()) {
    TLink first = links.front();
    // On success the front is already erased, so the loop goes on without erasing again.
    if (first.HoldsChild() && RemoveLinkTo(fieldId, first.GetObjectId(), false)) continue;
    if (first.IsBackLinked()) RemoveBackLink(first.GetObjectId(), first.GetFieldId());
    links.erase(links.begin());
  }
}

void TDataGroup::CopyFrom(const TDataGroup& source, bool copyOwnedLinks, const std::vector<int>* fieldIds) {
  // The name is always copied, even when fieldIds limits the fields.
  name_ = source.name_;
  for (const TFieldDescriptor& field : typeGroup_->GetFields()) {
    if (fieldIds && std::find(fieldIds->begin(), fieldIds->end(), field.GetFieldId()) == fieldIds->end()) continue;
    void* slot = GetValueAddress(field);
    const void* from = source.typeGroup_ == typeGroup_ ? source.GetValueAddress(field) : nullptr;
    // Between different type groups, a field is copied only when the source declares the same id
    // with the same kind.
    if (!from && source.typeGroup_ != typeGroup_ && source.typeGroup_->Declares(field.GetFieldId())) {
      const TFieldDescriptor& other = source.typeGroup_->GetTypeData(field.GetFieldId());
      if (other.GetKind() == field.GetKind()) from = source.GetValueAddress(other);
    }
    if (!slot || !from) continue;
    if (field.GetKind() == eKindLink) {
      const TLink& copy = *static_cast<const TLink*>(from);
      // Unless asked, owned links are not copied and the stored link stays.
      if (copy.IsParentLink() && !copyOwnedLinks) continue;
      TLink& stored = GetRefLink(slot);
      // The old record goes before the new one is added, then the link itself is assigned.
      if (stored.IsBackLinked()) RemoveBackLink(stored.GetObjectId(), stored.GetFieldId());
      if (copy.IsBackLinked()) AddBackLink(copy.GetObjectId(), copy.GetFieldId());
      stored = copy;
    } else if (field.GetKind() == eKindLinks) {
      const TLinks& copy = *static_cast<const TLinks*>(from);
      // A list is judged by its first entry: a parent link in front makes the whole list count as
      // owned.
      if (!copy.empty() && copy.front().IsParentLink() && !copyOwnedLinks) continue;
      // Room for the list and for its records is had before the field
      // changes: the records then follow what the field holds, whatever
      // memory refuses.
      const bool recorded = !copy.empty() && !copy.front().IsParentLink();
      if (recorded) MakeRoomForBackLinks(copy.size());
      TLinks& stored = GetRefLinks(slot);
      stored.reserve(copy.size());
      // Old records are removed only when the stored list's front is not a parent link.
      if (!stored.empty() && !stored.front().IsParentLink())
        for (const TLink& link : stored)
          if (!link.GetObjectId().IsNone()) RemoveBackLink(link.GetObjectId(), link.GetFieldId());
      if (recorded)
        for (const TLink& link : copy)
          if (!link.GetObjectId().IsNone()) AddBackLink(link.GetObjectId(), link.GetFieldId());
      stored = copy;
      ForgetLinkedOrders();
    } else {
      AssignValue(field.GetKind(), slot, from);
    }
  }
  // The project is marked modified even when no field was copied.
  MarkModified();
}

void TDataGroup::Reset() {
  // The default name is set here even when the no-names flag is set, unlike in the constructor.
  name_ = GetDefaultObjectName();
  // The fields a project file stores, found without a list: a load let go
  // for want of memory resets the game object through here.
  for (const TFieldDescriptor& field : typeGroup_->GetFields())
    if (void* slot = GetValueAddress(field); slot && typeGroup_->Stores(field, false, false, false))
      ResetValue(field.GetKind(), slot);
  ForgetLinkedOrders();
  // Handlers are dropped without being told.
  registrations_.clear();
}

TDataGroup::TRemap TDataGroup::RemapLink(TKestrovane* project, TLink& link) const {
  TObjectId target = link.GetObjectId();
  // An empty target counts as gone, so a list drops its empty entries.
  if (target.IsNone()) return TRemap::kGone;
  TObjectId duplicate = project->LookupDuplicateId(target);
  if (!duplicate.IsNone()) {
    // The record moves to the duplicate id. A parent link keeps its owned flag and gets no record.
    if (!link.IsParentLink()) {
      RemoveBackLink(target, link.GetFieldId());
      AddBackLink(duplicate, link.GetFieldId());
    }
    link = TLink(duplicate, link.GetFieldId(), link.IsParentLink());
    return TRemap::kKept;
  }
  if (project->GetObjectByRef(target)) return TRemap::kKept;
  // A target that can no longer be found loses its record. The caller then resets or erases the
  // link.
  if (!link.IsParentLink()) RemoveBackLink(target, link.GetFieldId());
  return TRemap::kGone;
}

void TDataGroup::RemapLinks() {
  TKestrovane* project = Project();
  if (!project) return;
  for (const TFieldDescriptor& field : typeGroup_->GetFields()) {
    void* slot = GetValueAddress(field);
    if (!slot) continue;
    if (field.GetKind() == eKindLink) {
      TLink& link = GetRefLink(slot);
      // An empty single link is skipped rather than reset again.
      if (!link.GetObjectId().IsNone() && RemapLink(project, link) == TRemap::kGone) link.Reset();
    } else if (field.GetKind() == eKindLinks) {
      TLinks& links = GetRefLinks(slot);
      // Kept entries may be rewritten in place by RemapLink while remove_if compacts the list.
      links.erase(std::remove_if(links.begin(), links.end(),
                                 [&](TLink& link) { return RemapLink(project, link) == TRemap::kGone; }),
                  links.end());
      project->ForgetLinkedOrders();
    }
  }
}

void TDataGroup::AddEventHandler(TEventHandlerInterface* handler, int key) {
  // A handler holds at most one registration, so adding it again only changes its key.
  RemoveEventHandler(handler);
  // Each registration gets a fresh serial. A handler removed and added back during a notification
  // is therefore not matched by its old serial, and is not called in that round.
  registrations_.push_back({handler, key, nextSerial_++});
}

void TDataGroup::RemoveEventHandler(TEventHandlerInterface* handler) {
  auto it = std::find_if(registrations_.begin(), registrations_.end(),
                         [&](const TEventRegistration& r) { return r.handler == handler; });
  // Only the first match is erased; AddEventHandler keeps it the only one.
  if (it != registrations_.end()) registrations_.erase(it);
}

// The survival answer is dropped, so callers of Notify must not rely on this object existing
// afterwards.
void TDataGroup::Notify(int fieldId, int key, const TObjectId& linked) { NotifyAndSurvive(fieldId, key, linked); }

// Answers false when a handler destroyed this object. The caller must then touch no member.
bool TDataGroup::NotifyAndSurvive(int fieldId, int key, const TObjectId& linked) {
  if (registrations_.empty()) return true;
  TObjectHandle linkedObject;
  // The linked object is looked up once, before any handler runs.
  if (!linked.IsNone())
    if (TKestrovane* project = Project()) linkedObject.Reset(project->GetObjectByRef(linked));

  // Only registrations present now are called, and each only while it is
  // still registered: a handler removed by an earlier one is never called.
  constexpr size_t kInline = 8;
  // The first 8 serials stay on the stack and the rest go to the vector. With 10 matches, index 9
  // reads moreSerials[1].
  uint32_t inlineSerials[kInline];
  std::vector<uint32_t> moreSerials;
  size_t count = 0;
  for (const TEventRegistration& r : registrations_) {
    if (r.key != key) continue;
    if (count < kInline)
      inlineSerials[count] = r.serial;
    else
      moreSerials.push_back(r.serial);
    ++count;
  }
  TGuard guard(this);
  for (size_t i = 0; i < count; ++i) {
    uint32_t serial = i < kInline ? inlineSerials[i] : moreSerials[i - kInline];
    // Each serial is looked up afresh, because handlers may add or remove registrations and so
    // invalidate iterators.
    auto it = std::find_if(registrations_.begin(), registrations_.end(),
                           [&](const TEventRegistration& r) { return r.serial == serial; });
    if (it == registrations_.end()) continue;
    it->handler->OnEvent(key, fieldId, linkedObject.Get());
    // Once this object is gone, the loop stops without reading registrations_ again.
    if (!guard.alive) return false;
  }
  return true;
}
