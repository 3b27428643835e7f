// Table registration and names, object access, copying, detaching,
// duplicating and importing, parent facts and whole-project operations.
#include "datastruct/kestrovane.h"

#include <algorithm>
#include <unordered_set>

#include "baselib/log.h"
#include "baselib/xmlNames.h"
#include "datastruct/data.h"
#include "datastruct/datagrp.h"
#include "datastruct/gameFileValues.h"
#include "datastruct/kestrovaneobject.h"
#include "datastruct/listRoom.h"
#include "datastruct/loadBudget.h"
#include "datastruct/oldestFormat.h"
#include "datastruct/savegameLinkJudge.h"
#include "datastruct/table.h"
#include "datastruct/typegrp.h"

namespace {

// Each constructed registry takes the next number from this counter, which all registries share
// and nothing here resets.
int g_instanceCounter = 0;
// While set, AddBackLink and MakeRoomForBackLinks do nothing and RemoveBackLink answers true, so
// the back-link index is not kept. RemoveBackLinksFrom and ForgetReadLink's sorted removal do not
// check it.
bool g_noNames = false;

// The wxWidgets string map's first size: the next prime above 100.
constexpr size_t kNameMapBuckets = 101;

// The name lookups answer a reference, so a miss needs a string that lives for the whole run.
const std::string& EmptyName() {
  static const std::string name;
  return name;
}
// The game object's pseudo-table names, answered before any map is asked.
const std::string& GameName() {
  static const std::string name = "Game";
  return name;
}
const std::string& GameKesName() {
  static const std::string name = "eGame";
  return name;
}

}  // namespace

void TKestrovane::SetNoNamesFlag(bool flag) { g_noNames = flag; }
bool TKestrovane::GetNoNamesFlag() { return g_noNames; }
// Clears the field and XML name tables, which the whole process shares, not only this registry.
void TKestrovane::FreeFieldTable() {
  TXMLNames::Clear();
  FieldTable::Clear();
}

// The three name maps start with kNameMapBuckets buckets each. The empty and any objects are owned
// by this registry from its construction on.
TKestrovane::TKestrovane(TTypeGroup* gameTypeGroup, int formatVersion)
    : instanceNumber_(g_instanceCounter++),
      formatVersion_(formatVersion),
      gameTypeGroup_(gameTypeGroup),
      emptyObject_(new TKestrovaneObject(this)),
      anyObject_(new TKestrovaneObject(true, this)),
      kesNames_(kNameMapBuckets),
      singularNames_(kNameMapBuckets),
      pluralNames_(kNameMapBuckets) {}

// Tables are deleted first, then the game object, then the empty and any objects. With clearing_
// set, DetachObject refuses, so an object going away cannot start a detach of others.
TKestrovane::~TKestrovane() {
  // A project let go of while memory runs out (a check's trial project, a
  // load cut short) must need none to go: nothing here allocates (Clear
  // builds save lists), and no object's going touches the index or
  // another object.
  clearing_ = true;
  for (TTable* table : tablesInOrder_) delete table;
  tablesById_.clear();
  tablesInOrder_.clear();
  tableNames_.clear();
  if (gameObject_) gameObject_->Delete(true, false);
  emptyObject_.reset();
  anyObject_.reset();
}

// Every registry shares this one default rules object, which has no rules set.
const TSavegameLinkRules& TKestrovane::GetSavegameLinkRules() const {
  static const TSavegameLinkRules none;
  return none;
}

// Grows the id-indexed vectors by count empty places. Two calls with 5 reserve ids 0 to 9;
// AddTable accepts only ids inside what was reserved.
void TKestrovane::ReserveTables(int count) {
  if (count <= 0) return;
  tablesById_.resize(tablesById_.size() + static_cast<size_t>(count), nullptr);
  tableNames_.resize(tableNames_.size() + static_cast<size_t>(count));
  tablesInOrder_.reserve(tablesInOrder_.size() + static_cast<size_t>(count));
}

// A table id out of range or already taken is refused and logged. The name maps use emplace, so a
// name that is already mapped keeps its first table's id. tablesInOrder_ follows the order of the
// calls, not the ids.
bool TKestrovane::AddTable(int xmlNameId, int tableId, const std::string& kesName, const std::string& singularName,
                           const std::string& pluralName, TTypeGroup* typeGroup, int activeField) {
  if (tableId < 0 || static_cast<size_t>(tableId) >= tablesById_.size()) {
    LOG_ERR("TKestrovane::AddTable: table '%s' (id: %d) lies outside the reserved tables", kesName.c_str(), tableId);
    return false;
  }
  if (tablesById_[static_cast<size_t>(tableId)]) {
    LOG_ERR("TKestrovane::AddTable: table '%s' (id: %d) already exists", kesName.c_str(), tableId);
    return false;
  }
  auto* table = new TTable(this, xmlNameId, tableId, kesName, typeGroup, activeField);
  tablesById_[static_cast<size_t>(tableId)] = table;
  tablesInOrder_.push_back(table);
  kesNames_.emplace(kesName, tableId);
  singularNames_.emplace(singularName, tableId);
  pluralNames_.emplace(pluralName, tableId);
  tableNames_[static_cast<size_t>(tableId)] = std::make_unique<TTableNames>(TTableNames{kesName, singularName, pluralName});
  return true;
}

// Answers null for a negative id, an unreserved id, or a reserved id no table has taken.
TTable* TKestrovane::TableOrNull(int tableId) const {
  if (tableId < 0 || static_cast<size_t>(tableId) >= tablesById_.size()) return nullptr;
  return tablesById_[static_cast<size_t>(tableId)];
}

// out may be null when only the existence of the table is asked.
bool TKestrovane::GetTable(int tableId, TTable** out) const {
  TTable* table = TableOrNull(tableId);
  if (!table) return false;
  if (out) *out = table;
  return true;
}

// A linear scan over the ids; a miss answers -2, as LookupName does.
int TKestrovane::GetTableIdentifierByDescription(int xmlNameId, bool log) const {
  for (TTable* table : tablesById_)
    if (table && table->GetXmlId() == xmlNameId) return table->GetTableId();
  if (log) LOG_WARN("Invalid table description: %d", xmlNameId);
  return -2;
}

// The game's pseudo-name answers -1 before the map is asked, a known name answers its table id,
// and a miss answers -2. For example, "Game" looked up by plural name gives -1 even if no table
// holds it.
int TKestrovane::LookupName(const std::unordered_map<std::string, int>& map, const std::string& name,
                            const std::string& gameName, const char* message, bool log) const {
  if (name == gameName) return -1;
  auto it = map.find(name);
  if (it != map.end()) return it->second;
  if (log) LOG_WARN(message, name.c_str());
  return -2;
}

int TKestrovane::GetTableIdentifierByPluralName(const std::string& name, bool log) const {
  return LookupName(pluralNames_, name, GameName(), "Invalid table name (plural): %s", log);
}

int TKestrovane::GetTableIdentifierBySingularName(const std::string& name, bool log) const {
  return LookupName(singularNames_, name, GameName(), "Invalid table name (singular): %s", log);
}

int TKestrovane::GetTableIdentifierByKesName(const std::string& name, bool log) const {
  return LookupName(kesNames_, name, GameKesName(), "Invalid table name (kes): %s", log);
}

// -1 answers the game's name, a filled id answers the names member the pointer picks, and anything
// else answers the shared empty name.
const std::string& TKestrovane::NameOf(int tableId, bool log, const std::string TTableNames::*member,
                                       const std::string& gameName) const {
  if (tableId == -1) return gameName;
  if (tableId >= 0 && static_cast<size_t>(tableId) < tableNames_.size() && tableNames_[static_cast<size_t>(tableId)])
    return (*tableNames_[static_cast<size_t>(tableId)]).*member;
  if (log) LOG_WARN("Invalid identifier: %d", tableId);
  return EmptyName();
}

const std::string& TKestrovane::GetTableNamePlural(int tableId, bool log) const {
  return NameOf(tableId, log, &TTableNames::pluralName, GameName());
}

const std::string& TKestrovane::GetTableNameSingular(int tableId, bool log) const {
  return NameOf(tableId, log, &TTableNames::singularName, GameName());
}

const std::string& TKestrovane::GetKesTableName(int tableId, bool log) const {
  return NameOf(tableId, log, &TTableNames::kesName, GameKesName());
}

// An unknown id is logged as fatal and answers null; xmlNameId is written only when the table is
// found.
TTypeGroup* TKestrovane::GetTypeGroup(int tableId, int* xmlNameId) const {
  TTable* table = TableOrNull(tableId);
  if (!table) {
    LOG_FATAL_MSG("catastrophic error TKestrovane::GetTypeGroup");
    return nullptr;
  }
  if (xmlNameId) *xmlNameId = table->GetXmlId();
  return table->GetTypeGroup();
}

// The game object is compared first; any other id is looked up in the table that its table id
// names.
TKestrovaneObject* TKestrovane::GetObjectByRef(const TObjectId& id) const {
  if (gameObject_ && ObjectIdEquals(id, gameObject_->GetObjectId())) return gameObject_;
  TTable* table = TableOrNull(id.GetTableId());
  return table ? table->FindObject(id.GetObjectId()) : nullptr;
}

// The table's GetObject is given the opposite of log as its last argument.
bool TKestrovane::GetObject(const TObjectId& id, TObjectHandle* out, bool log) const {
  if (gameObject_ && ObjectIdEquals(id, gameObject_->GetObjectId())) {
    if (out) out->Reset(gameObject_);
    return true;
  }
  TTable* table = TableOrNull(id.GetTableId());
  return table ? table->GetObject(id.GetObjectId(), out, !log) : false;
}

bool TKestrovane::FindObjectByName(const std::string& name, int tableId, TObjectHandle* out) const {
  TTable* table = TableOrNull(tableId);
  return table ? table->FindObjectByName(name, out) : false;
}

bool TKestrovane::GetTableObjects(int tableId, TObjectList* out, bool byOrder) const {
  TTable* table = TableOrNull(tableId);
  return table ? table->GetObjects(out, byOrder) : false;
}

int TKestrovane::GetObjectCount(int tableId) const {
  TTable* table = TableOrNull(tableId);
  return table ? table->GetObjectCount() : -1;
}

TObjectHandle TKestrovane::GetActiveObject(int tableId, const TObjectId& target) const {
  TTable* table = TableOrNull(tableId);
  return table ? TObjectHandle(table->GetActiveObject(target)) : TObjectHandle();
}

TObjectHandle TKestrovane::CreateActiveObject(int tableId, const TObjectHandle& target) {
  TTable* table = TableOrNull(tableId);
  return table ? TObjectHandle(table->CreateActiveObject(target.GetObjectId())) : TObjectHandle();
}

// modified_ is set before NewObject runs, so it stays set even when NewObject answers null.
TObjectHandle TKestrovane::CreateObject(int tableId, const TObjectHandle& parent, int parentField) {
  TTable* table = TableOrNull(tableId);
  if (!table) return TObjectHandle();
  modified_ = true;
  return TObjectHandle(table->NewObject(parent.Get(), parentField, true));
}

// Copies the source and then, recursively, every object it links, under the copy with each child's
// parent field. path holds the sources on the current branch, so a source met again on the same
// branch answers null and is not copied twice. The top copy keeps the order that NewObject gives
// it; deeper copies take their source's order. A child copy that fails is passed over.
TKestrovaneObject* TKestrovane::CopyTree(TKestrovaneObject* source, TKestrovaneObject* parent, int parentField,
                                         bool top, std::vector<TObjectId>& path) {
  TTable* table = TableOrNull(source->GetObjectId().GetTableId());
  if (!table) return nullptr;
  // A cycle of parent links (only corrupt data has one) would copy for ever.
  if (std::find(path.begin(), path.end(), source->GetObjectId()) != path.end()) return nullptr;
  TKestrovaneObject* copy = table->NewObject(parent, parentField, false);
  if (!copy) return nullptr;
  path.push_back(source->GetObjectId());
  if (!top) copy->SetOrder(source->GetOrder());
  copy->CopyValuesFrom(source, true, nullptr);
  TObjectList children;
  source->GetLinkedObjects(children);
  for (const TObjectHandle& child : children)
    if (!child.IsNull()) CopyTree(child.Get(), copy, child.GetParentField(), false, path);
  path.pop_back();
  return copy;
}

TObjectHandle TKestrovane::CopyObject(const TObjectHandle& source, const TObjectHandle& parent, int parentField) {
  if (source.IsEmpty() || parent.IsEmpty() || source.IsNull()) return TObjectHandle();
  std::vector<TObjectId> path;
  return TObjectHandle(CopyTree(source.Get(), parent.Get(), parentField, true, path));
}

// kind 0 to 3 moves the object to the previous, next, first or last place in its table; any other
// kind, or an object without a parent, is refused.
bool TKestrovane::MoveObject(const TObjectHandle& object, int kind) {
  if (object.IsEmpty()) return false;
  TKestrovaneObject* target = object.Get();
  if (target->GetParentId().IsNone()) return false;
  TTable* table = TableOrNull(target->GetObjectId().GetTableId());
  if (!table) return false;
  bool moved = false;
  switch (kind) {
    case 0: moved = table->MoveToPrevious(target); break;
    case 1: moved = table->MoveToNext(target); break;
    case 2: moved = table->MoveToFirst(target); break;
    case 3: moved = table->MoveToLast(target); break;
    default: return false;
  }
  if (moved) modified_ = true;
  return moved;
}

// With a live parent, the parent's field lets go of the link. Without one, the object's own
// children go first and then the object leaves its table. Nothing is detached while clearing_ is
// set.
bool TKestrovane::DetachObject(TKestrovaneObject* object) {
  if (!object || object->IsInvalid() || clearing_) return false;
  modified_ = true;
  TKestrovaneObject* parent = GetObjectByRef(object->GetParentId());
  if (parent && !parent->IsInvalid())
    return parent->GetDataGroup()->RemoveLinkTo(object->GetParentField(), object->GetObjectId(), false);
  if (TableOrNull(object->GetObjectId().GetTableId())) return DetachOwnedChildren(object);
  return false;
}

// Answers the linked object only when the link holds a child and that child is owned by this
// holder through this very field.
TKestrovaneObject* TKestrovane::OwnedChild(const TKestrovaneObject& holder, int fieldId, const TLink& link) const {
  TKestrovaneObject* child = link.HoldsChild() ? GetObjectByRef(link.GetObjectId()) : nullptr;
  return child && child->IsOwnedBy(holder.GetObjectId(), fieldId) ? child : nullptr;
}

bool TKestrovane::DetachOwnedChildren(TKestrovaneObject* object) {
  if (!object) return false;
  // Holds the object while its children go, whatever their tables release.
  TObjectHandle keep(object);
  if (TDataGroup* group = object->GetDataGroup()) {
    for (const TFieldDescriptor& field : group->GetTypeGroup()->GetFields()) {
      void* slot = group->GetValueAddress(field);
      if (!slot) continue;
      // A child goes with its owner only where this very field owns it: an
      // object whose parent is another holder or field stays where it is.
      if (field.GetKind() == eKindLink) {
        if (TKestrovaneObject* child = OwnedChild(*object, field.GetFieldId(), GetRefLink(slot))) DetachObject(child);
      } else if (field.GetKind() == eKindLinks) {
        TLinks& links = GetRefLinks(slot);
        for (size_t i = 0; i < links.size();) {
          TKestrovaneObject* child = OwnedChild(*object, field.GetFieldId(), links[i]);
          size_t before = links.size();
          // A detach that shrank the list changed it under us: start again.
          // One that did not moves on, so inconsistent data cannot loop for
          // ever.
          if (child && DetachObject(child) && links.size() < before)
            i = 0;
          else
            ++i;
        }
      }
    }
  }
  // The object leaves its table only after every child it owns has been detached.
  TTable* table = TableOrNull(object->GetObjectId().GetTableId());
  return table ? table->RemoveObject(object) : false;
}

// The extra reference taken before Delete keeps the object alive until RemoveObject has run; the
// caller's handle is emptied whatever RemoveObject answers.
bool TKestrovane::DeleteObject(TObjectHandle& object) {
  if (object.IsEmpty()) return false;
  TKestrovaneObject* target = object.Get();
  TTable* table = TableOrNull(target->GetObjectId().GetTableId());
  if (!table) return false;
  target->Retain();  // Delete uses up one reference; the table still holds its own
  target->Delete(false, false);
  bool removed = table->RemoveObject(target);
  object.Reset();
  return removed;
}

TKestrovaneObject* TKestrovane::DuplicateObject(TKestrovaneObject* source, const TObjectId& parentId,
                                                int parentField) {
  if (!source) return nullptr;
  TTable* table = TableOrNull(source->GetObjectId().GetTableId());
  if (!table) return nullptr;
  // A copy placed without its pair the remap would pass over.
  MakeRoomFor(duplicatePairs_, 1);
  TKestrovaneObject* duplicate = table->DuplicateObject(source, parentId, parentField);
  // Because room was made before the table duplicated the object, this push cannot fail after the
  // copy exists.
  if (duplicate) duplicatePairs_.push_back({source->GetObjectId(), duplicate->GetObjectId()});
  return duplicate;
}

namespace {
// Orders by table id, then by object id; LookupDuplicateId's lower_bound needs exactly this order.
bool PairLess(const TDuplicatePair& a, const TDuplicatePair& b) {
  if (a.oldId.GetTableId() != b.oldId.GetTableId()) return a.oldId.GetTableId() < b.oldId.GetTableId();
  return a.oldId.GetObjectId() < b.oldId.GetObjectId();
}
}  // namespace

// The stable sort keeps pairs with the same old id in the order they were recorded, so a lookup
// finds the first. Tables remap while the pairs are sorted, and the pairs are dropped afterwards.
void TKestrovane::RemapDuplicateLinks() {
  std::stable_sort(duplicatePairs_.begin(), duplicatePairs_.end(), PairLess);
  for (TTable* table : tablesInOrder_) table->RemapDuplicateLinks();
  duplicatePairs_.clear();
}

// Answers a default TObjectId when the old id has no pair. This only works while the pairs are
// sorted, during RemapDuplicateLinks.
TObjectId TKestrovane::LookupDuplicateId(const TObjectId& oldId) const {
  TDuplicatePair wanted{oldId, TObjectId()};
  auto it = std::lower_bound(duplicatePairs_.begin(), duplicatePairs_.end(), wanted, PairLess);
  if (it == duplicatePairs_.end() || !ObjectIdEquals(it->oldId, oldId)) return TObjectId();
  return it->newId;
}

// Drops any duplicate pairs left over before each table records its count.
void TKestrovane::RecordObjectCounts() {
  duplicatePairs_.clear();
  for (TTable* table : tablesInOrder_) table->RecordObjectCount();
}

// The new object takes the source's object id, order and parent facts, and a copy of its values.
// Only with linkToParent does a live parent's field get an owned link to it.
TObjectHandle TKestrovane::ImportObject(const TObjectHandle& source, bool linkToParent) {
  if (source.IsNull()) return TObjectHandle();
  TTable* table = TableOrNull(source.GetObjectId().GetTableId());
  if (!table) return TObjectHandle();
  TKestrovaneObject* from = source.Get();
  TKestrovaneObject* object = table->CreateObjectWithId(from->GetObjectId().GetObjectId(), from->GetOrder());
  if (!object) return TObjectHandle();
  object->SetParentFacts(from->GetParentId(), from->GetParentField());
  object->GetDataGroup()->CopyFrom(*from->GetDataGroup(), true, nullptr);
  if (linkToParent)
    if (TKestrovaneObject* parent = GetObjectByRef(from->GetParentId()); parent && !parent->IsInvalid())
      parent->GetDataGroup()->SetOwnedLink(from->GetParentField(), object->GetObjectId(), false);
  return TObjectHandle(object);
}

void TKestrovane::AddBackLink(const TObjectId& source, const TObjectId& target, int field, bool sorted) {
  if (g_noNames) return;
  backLinks_.Add({source, target, field}, sorted);
}

void TKestrovane::MakeRoomForBackLinks(size_t count) {
  if (!g_noNames) backLinks_.MakeRoomFor(count);
}

bool TKestrovane::RemoveBackLink(const TObjectId& source, const TObjectId& target, int field) {
  if (g_noNames) return true;
  return backLinks_.Remove({source, target, field});
}

// Drops every back-link record whose source is this holder.
void TKestrovane::RemoveBackLinksFrom(const TObjectId& source) noexcept {
  backLinks_.RemoveFromSources([&](const TObjectId& holder) { return holder == source; });
}

void TKestrovane::AddParentRecord(const TObjectId& parent, const TObjectId& child, int field) {
  parentRecords_.push_back({parent, child, field});
}

// A link to no object records nothing. Each recorded link takes kReadLinkLoadCost from the running
// load's budget and throws once the budget is spent. A parent link waits in parentRecords_ for
// SetupParents; any other goes into the back-link index unsorted.
void TKestrovane::RecordReadLink(const TObjectId& holder, const TLink& link) {
  if (link.GetObjectId().IsNone()) return;
  if (TLoadBudget* budget = TLoadBudget::Running(); budget && !budget->Take(kReadLinkLoadCost))
    throw TLoadOverBudget();
  if (link.IsParentLink())
    AddParentRecord(holder, link.GetObjectId(), link.GetFieldId());
  else
    AddBackLink(holder, link.GetObjectId(), link.GetFieldId(), false);
}

void TKestrovane::ForgetReadLink(const TObjectId& holder, const TLink& link) {
  // A value the same read set before (an XML state may set a field twice)
  // left its record behind the sorted prefix: it goes when the read's
  // records are sorted, its note held to the load's budget as the records
  // are.
  if (link.IsBackLinked() && !RemoveBackLink(holder, link.GetObjectId(), link.GetFieldId()) &&
      backLinks_.HasUnsortedRecords()) {
    // The deferred removal is charged like a record, so repeated settings of a field cannot grow
    // the pending removals past the budget.
    if (TLoadBudget* budget = TLoadBudget::Running(); budget && !budget->Take(kReadLinkLoadCost))
      throw TLoadOverBudget();
    backLinks_.RemoveWhenSorted({holder, link.GetObjectId(), link.GetFieldId()});
  }
  // A child that the value now read no longer holds has no parent, unless
  // a parent link read (SetupParents) gives it one again.
  if (!link.HoldsChild()) return;
  TKestrovaneObject* child = GetObjectByRef(link.GetObjectId());
  // The parent facts are cleared only when this holder and field are the child's current parent.
  if (child && child->GetParentId() == holder && child->GetParentField() == link.GetFieldId())
    child->SetParentFacts(TObjectId(), -1);
}

namespace {

// A parent link that a holder's field holds; the child none stands for the
// field itself.
struct THeldChild {
  // The object whose field holds the child.
  TObjectId holder;
  int field = -1;
  // A default id marks an entry that stands for the whole field: it means that field's children
  // were already collected.
  TObjectId child;
  bool operator==(const THeldChild&) const = default;
};

// Combines the three parts with the multiplier 31, so the same child held by two fields hashes
// apart.
struct THeldChildHash {
  size_t operator()(const THeldChild& held) const noexcept {
    const std::hash<TObjectId> hash;
    return (hash(held.holder) * 31 + static_cast<size_t>(held.field)) * 31 + hash(held.child);
  }
};

}  // namespace

// A stream may set a field twice (an XML savegame may name it twice): the
// parent links of the earlier value left their records, and the child of
// one that the field no longer holds would keep a parent that does not hold
// it. A record gives its parent only where the holder's field holds the
// child when the read is done (a holder without that field is not judged).
void TKestrovane::SetupParents() {
  // Collects each field's children once. The first record for (H, f) adds (H, f, none) and then
  // (H, f, X) for every child X that the field holds. Each record then asks whether (H, f, C) is
  // there. A later record for the same field finds the marker and does not scan again.
  std::unordered_set<THeldChild, THeldChildHash> held;
  auto holds = [this, &held](const TParentRecord& record) {
    const TKestrovaneObject* holder = GetObjectByRef(record.parent);
    TDataGroup* group = holder && !holder->IsInvalid() ? holder->GetDataGroup() : nullptr;
    // A missing or invalid holder, or a field its group does not declare, is not judged, and the
    // record gives its parent.
    if (!group || !group->GetTypeGroup()->Declares(record.field)) return true;
    const TFieldDescriptor& field = group->GetTypeGroup()->GetTypeData(record.field);
    void* slot = group->GetValueAddress(field);
    // A slot that is missing, or whose kind is not a link kind, is not judged either.
    if (!slot || (field.GetKind() != eKindLink && field.GetKind() != eKindLinks)) return true;
    if (held.insert({record.parent, record.field, TObjectId()}).second) {
      auto add = [&](const TLink& link) {
        if (link.HoldsChild()) held.insert({record.parent, record.field, link.GetObjectId()});
      };
      if (field.GetKind() == eKindLink) add(GetRefLink(slot));
      else
        for (const TLink& link : GetRefLinks(slot)) add(link);
    }
    return held.contains({record.parent, record.field, record.child});
  };
  for (const TParentRecord& record : parentRecords_)
    if (TKestrovaneObject* child = GetObjectByRef(record.child); child && holds(record))
      child->SetParentFacts(record.parent, static_cast<int16_t>(record.field & 0xFFFF));
  // The records are consumed, so the next read starts with none.
  parentRecords_.clear();
}

// A linear scan of the parent links recorded as the project's own.
bool TKestrovane::HadOwnParentLink(const TObjectId& parent, const TObjectId& child, int field) const {
  return std::any_of(ownParentLinks_.begin(), ownParentLinks_.end(), [&](const TParentRecord& link) {
    return link.parent == parent && link.child == child && link.field == field;
  });
}

// The game object is created only on the first call; every call then clears the project, forgets
// the last file and clears modified_. It always answers true.
bool TKestrovane::CreateGameObject() {
  if (!gameObject_) gameObject_ = TKestrovaneObject::Create(1, 1, -1, this, gameTypeGroup_);
  Clear();
  lastFile_.clear();
  modified_ = false;
  return true;
}

// The game-file values are built in full before they replace the old ones and before playing_ is
// set, so a failed allocation leaves the play state as it was.
void TKestrovane::BeginPlay() {
  auto values = std::make_unique<TGameFileValues>();
  values->Keep(*this, kOldestUpdatableVersion);
  gameFileValues_ = std::move(values);
  playing_ = true;
  for (TTable* table : tablesInOrder_) table->KeepGameFileIds();
}

void TKestrovane::Clear() {
  // A load refused for want of memory lets go of what it read through
  // here: nothing allocates (while the default object name is empty, as
  // the player keeps it), and the mark goes whatever ends it.
  clearing_ = true;
  // The guard clears clearing_ on any way out of Clear, exceptions included.
  struct TClearingEnds {
    bool& clearing;
    ~TClearingEnds() { clearing = false; }
  } ends{clearing_};
  playing_ = false;
  gameFileValues_.reset();
  // The game's values are reset only when the game object, its type group and its data group all
  // exist.
  if (gameObject_ && gameTypeGroup_ && gameObject_->GetDataGroup()) gameObject_->GetDataGroup()->Reset();
  // A table without a type group holds no data and is skipped.
  for (TTable* table : tablesInOrder_)
    if (table->GetTypeGroup()) table->Clear();
  backLinks_.Clear();
  ownParentLinks_.clear();
}

// An unknown id is ignored; the table itself decides whether it clears, by being savegame-only.
void TKestrovane::ClearTable(int tableId) {
  if (TTable* table = TableOrNull(tableId)) table->ClearIfSavegameOnly();
}

// The game object first, then each table in registration order.
void TKestrovane::AllocateObsoleteBlocks() {
  if (gameObject_ && gameObject_->GetDataGroup()) gameObject_->GetDataGroup()->AllocateObsoleteBlock();
  for (TTable* table : tablesInOrder_) table->AllocateObsoleteBlocks();
}

// Same order as AllocateObsoleteBlocks: the game object first, then each table.
void TKestrovane::FreeObsoleteValues() {
  if (gameObject_ && gameObject_->GetDataGroup()) gameObject_->GetDataGroup()->FreeObsoleteValues();
  for (TTable* table : tablesInOrder_) table->FreeObsoleteValues();
}
