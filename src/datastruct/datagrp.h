// The values of one data object: its name, the two raw value blocks laid out
// by its type group, its watchers, revision stamp and not-saved flag. Every
// typed getter and setter ends here; writes follow the three notification
// modes, mark the project modified, keep link fields in step with the
// project's back-link index and owned children, and notify the watchers at
// once.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "baselib/utf8string.h"
#include "datastruct/eventhandler.h"
#include "datastruct/typegrp.h"
#include "datastruct/valuetypes.h"

class TKestrovane;
class TKestrovaneObject;
class TObjectHandle;
class TProjectFileWriter;

struct TEventRegistration {
  TEventHandlerInterface* handler = nullptr;
  int32_t key = 0;
  // Tells a registration apart from a later one of the same handler, so a
  // notification pass calls only registrations that are still the ones it
  // started with.
  uint32_t serial = 0;
};

// Notification modes of every field write.
enum TNotifyMode : int {
  kWriteNotify = 0,          // write and notify, also when unchanged
  kWriteNotifyOnChange = 1,  // write and notify only on a change
  kWriteOnChange = 2,        // write only on a change, never notify
};

class TDataGroup {
 public:
  // block0Storage: room for block 0 that the owner provides (at least the
  // type group's block size); null to allocate it here.
  TDataGroup(TTypeGroup* typeGroup, TKestrovaneObject* owner, std::byte* block0Storage = nullptr);
  ~TDataGroup();
  TDataGroup(const TDataGroup&) = delete;
  TDataGroup& operator=(const TDataGroup&) = delete;

  void AllocateObsoleteBlock();
  void FreeObsoleteValues();

  // Address of a field's value of that kind; null (logged) for an undeclared
  // field, another kind or an absent block.
  void* GetValue(int fieldId, int kind) {
    const TFieldDescriptor& field = typeGroup_->GetTypeData(fieldId);
    if (field.GetKind() != kind || field.GetOffset() < 0) return ReportMissingField(fieldId);
    std::byte* block = field.IsObsolete() ? block1_.get() : block0_;
    if (!block) return ReportEmptyField();
    return block + field.GetOffset();
  }
  void* GetValueAddress(const TFieldDescriptor& field) const;

  const TUtf8String& GetName() const { return name_; }
  TTypeGroup* GetTypeGroup() const { return typeGroup_; }
  int GetRevision() const { return revision_; }
  void SetRevision(int revision);
  bool IsNotSaved() const { return notSaved_; }
  void SetNotSaved(bool flag) { notSaved_ = flag; }
  size_t GetMemorySize() const;
  bool GetLinkedObjectsSorted(int fieldId, std::vector<TObjectHandle>& list);

  bool SetValue(int fieldId, const void* value, int kind, int mode);
  // SetValue that takes a text's bytes from the value instead of copying
  // them when it writes; the value is then left empty.
  bool TakeValue(int fieldId, void* value, int kind, int mode);
  bool SetName(const TUtf8String& name);
  bool SetName(TUtf8String&& name);
  // Stream readers only: no modified mark, no notification. The name is
  // taken over.
  void SetIdentity(int id, int order, int revision, TUtf8String name);

  // The link setters refuse (false, with a warning) a link that the field's
  // savegame rule does not take (savegameLinkJudge.h).
  bool SetLink(int fieldId, const TObjectId& target, bool owned, bool notify);
  bool AddLink(int fieldId, const TObjectId& target, bool notify) { return SetLink(fieldId, target, false, notify); }
  bool SetOwnedLink(int fieldId, const TObjectId& target, bool notify) {
    return SetLink(fieldId, target, true, notify);
  }
  bool ClearLink(int fieldId, bool notify) { return SetLink(fieldId, TObjectId(), false, notify); }
  bool SetLinkAny(int fieldId, bool notify);
  bool RemoveLinkTo(int fieldId, const TObjectId& target, bool notify);
  // Whether the field would take an ordinary link to the target (logged
  // when not), for a caller that writes a list whole or not at all.
  bool TakesLink(int fieldId, const TObjectId& target) const;
  // Empties a single link field without detaching the child it owns, for a
  // child that has been given another place; no notification.
  bool ReleaseLink(int fieldId);
  void ClearLinks(int fieldId);
  // fieldIds: only these fields when given.
  void CopyFrom(const TDataGroup& source, bool copyOwnedLinks, const std::vector<int>* fieldIds);
  // The name and the values a project file stores back to their defaults;
  // allocates nothing where the default name is empty.
  void Reset();
  void RemapLinks();

  void AddEventHandler(TEventHandlerInterface* handler, int key);
  void RemoveEventHandler(TEventHandlerInterface* handler);
  size_t GetEventHandlerCount() const { return registrations_.size(); }
  void Notify(int fieldId, int key, const TObjectId& linked);

  // Writer passes over the save list: 1 elements, 2 attributes, 3 reset.
  void ForEachCall(int pass, TProjectFileWriter* writer);
  bool Save(TProjectFileWriter* writer);

  // Takes a stored link's record out of the back-link index when it has one.
  void ForgetBackLink(const TLink& link);

 private:
  // Marks a running operation of this group; the destructor clears the
  // flag of every open guard, so an operation whose handler deleted the
  // object stops touching it.
  struct TGuard {
    explicit TGuard(TDataGroup* group) : group(group), next(group->guards_) { group->guards_ = this; }
    ~TGuard() {
      if (alive) group->guards_ = next;
    }
    TDataGroup* group;
    TGuard* next;
    bool alive = true;
  };

  // The write of SetValue and TakeValue: taken (non-null) is the value to
  // move from, else value is copied.
  bool StoreValue(int fieldId, const void* value, void* taken, int kind, int mode);
  // The name copied or moved in; false when it is the name already held.
  template <class Name>
  bool StoreName(Name&& name);
  void* ReportMissingField(int fieldId) const;
  bool TakesLink(const TFieldDescriptor& field, const TLink& link) const;
  void* ReportEmptyField() const;
  TKestrovane* Project() const;
  // The project whose back-link index holds the records of this group's
  // links; none once the owner left its table (HasLeftItsTable).
  TKestrovane* IndexingProject() const;
  const TObjectId& OwnerId() const;
  void MarkModified() const;
  // A links field lost or changed links (TKestrovane::ForgetLinkedOrders).
  void ForgetLinkedOrders() const;
  void AddBackLink(const TObjectId& target, int fieldId) const;
  // Before a link is stored: its record then takes no memory.
  void MakeRoomForBackLinks(size_t count) const;
  void RemoveBackLink(const TObjectId& target, int fieldId) const;
  // A parent link given up deletes the child only where this holder's field
  // owns it (its parent facts name both): whatever else holds the id (an
  // object made later that took it, one a state's link named, one another
  // holder owns) stays.
  void DetachOrphan(TKestrovane* project, const TObjectId& orphan, int fieldId) const;
  // Notify that reports whether this group still exists afterwards.
  bool NotifyAndSurvive(int fieldId, int key, const TObjectId& linked);
  enum class TRemap { kKept, kGone };
  // Points the link at its target's duplicate; kGone when it must go.
  TRemap RemapLink(TKestrovane* project, TLink& link) const;
  void ConstructBlock(std::byte* block, bool obsolete);
  void DestroyBlock(std::byte* block, bool obsolete);

  // What a field read needs comes first.
  TTypeGroup* typeGroup_;
  std::byte* block0_ = nullptr;
  std::unique_ptr<std::byte[]> ownBlock0_;  // when the owner gave no storage
  std::unique_ptr<std::byte[]> block1_;
  TUtf8String name_;
  TKestrovaneObject* owner_;
  std::vector<TEventRegistration> registrations_;
  int32_t revision_ = -1;
  uint32_t nextSerial_ = 1;
  bool notSaved_ = false;
  TGuard* guards_ = nullptr;
};
