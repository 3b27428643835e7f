// The clipboard project: copies of object trees, pasted into a project with
// fresh ids and links among the copies remapped, and a stack of saved trees
// that can be restored with the references outside objects held to them.
#include "kstables/kestrovaneClipboard.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "baselib/xmlNames.h"
#include "datastruct/savegameLinkFixUps.h"
#include "datastruct/typegrp.h"
#include "kstables/clipboardRoot.h"
#include "kstables/gameTables.h"
#include "kstables/tableIds.h"

TKestrovaneClipboard::TKestrovaneClipboard() : TKestrovane(&GetClipboardTypeGroup(), kGameFormatVersion) {
  AddGameTables(*this);
  CreateGameObject();
}

TKestrovaneClipboard::~TKestrovaneClipboard() {
  while (!entries_.empty()) entries_.pop_back();
}

void TKestrovaneClipboard::ImportTree(const TObjectHandle& object) {
  // Owned links of a damaged project may lead back into the tree.
  if (object.IsNull() || GetObjectByRef(object.GetObjectId())) return;
  ImportObject(object, false);
  TObjectList children;
  object.GetLinkedObjects(children);
  for (const TObjectHandle& child : children) ImportTree(child);
}

void TKestrovaneClipboard::AddObjects(const TObjectList& objects) {
  for (const TObjectHandle& object : objects) ImportTree(object);
  GetGameObject().SetLinks(XMLNAME_CLIPBOARD_OBJECTS, objects, true);
}

void TKestrovaneClipboard::AddObjectTree(const TObjectHandle& object) { ImportTree(object); }

bool TKestrovaneClipboard::ReadFromText(const std::string& text) {
  TLogRepeatScope repeats(said_);
  return ReadClipboardText(text);
}

namespace {

// The field's declared link target, or -2 when the parent's table has no
// such field.
int LinkTargetOf(const TKestrovane& project, const TObjectHandle& parent, int fieldId) {
  if (parent.IsNull()) return -2;
  const int tableId = parent.GetObjectId().GetTableId();
  TTypeGroup* group = nullptr;
  TTable* table = nullptr;
  if (tableId == eGame)
    group = project.GetGameTypeGroup();
  else if (project.GetTable(tableId, &table) && table)
    group = project.GetTypeGroup(tableId, nullptr);
  if (!group || !group->Declares(fieldId)) return -2;
  const int linkTable = group->GetLinkTable(fieldId);
  return linkTable < 0 ? -2 : linkTable;
}

// Clipboard text comes from any program: its owned links may run in a
// circle or name one object twice, and a paste of that would leave the
// target holding an object that owns itself.
bool IsTree(const TObjectHandle& root) {
  std::unordered_set<TObjectId> reached;
  TObjectList pending{root};
  while (!pending.empty()) {
    const TObjectHandle object = pending.back();
    pending.pop_back();
    if (!reached.insert(object.GetObjectId()).second) return false;
    TObjectList children;
    object.GetLinkedObjects(children);
    pending.insert(pending.end(), children.begin(), children.end());
  }
  return true;
}

}  // namespace

bool TKestrovaneClipboard::PasteInto(TKestrovane& target, const TObjectHandle& parent, int fieldId,
                                     TObjectList& result) {
  TObjectList copied;
  GetGameObject().GetLinks(XMLNAME_CLIPBOARD_OBJECTS, 0, copied);
  const int linkTable = LinkTargetOf(target, parent, fieldId);
  if (linkTable < 0) return false;
  for (const TObjectHandle& object : copied)
    if (object.GetObjectId().GetTableId() != linkTable || !IsTree(object)) return false;

  TLogRepeatScope repeats(said_);
  result.clear();
  target.RecordObjectCounts();
  TObjectList copies;
  for (const TObjectHandle& object : copied) CopyObjectTree(target, object, parent, fieldId, result, true, copies);
  target.RemapDuplicateLinks();
  // Clipboard text comes from any program: the copies' values are outside
  // input, held to the rules of the fields they are set into.
  DropPastedLinksOutsideSavegameRules(target, copies);
  return true;
}

// Depth first, each object before its children, without recursion: a
// pasted tree may be deep. An object reached again is not copied again.
void TKestrovaneClipboard::CopyObjectTree(TKestrovane& target, const TObjectHandle& source, const TObjectHandle& parent,
                                          int fieldId, TObjectList& result, bool topLevel, TObjectList& copies) {
  struct TPending {
    TObjectHandle source;
    bool topLevel;
  };
  std::vector<TPending> pending{{source, topLevel}};
  std::unordered_set<TObjectId> copied;
  while (!pending.empty()) {
    const TPending next = pending.back();
    pending.pop_back();
    if (next.source.IsNull() || !copied.insert(next.source.GetObjectId()).second) continue;
    // Below the top the copies keep the parent ids they had; the remap
    // after the paste points them at the copied parents.
    TKestrovaneObject* copy = next.topLevel ? target.DuplicateObject(next.source.Get(), parent.GetObjectId(), fieldId)
                                            : target.DuplicateObject(next.source.Get(), TObjectId(), -1);
    if (!copy) continue;
    copies.emplace_back(copy);
    if (next.topLevel) result.emplace_back(copy);
    TObjectList children;
    next.source.GetLinkedObjects(children);
    for (auto child = children.rbegin(); child != children.rend(); ++child) pending.push_back({*child, false});
  }
}

void TKestrovaneClipboard::PushObjectTree(const TObjectHandle& root) {
  entries_.emplace_back();
  StoreObjectTree(root);
  TClipboardEntry& entry = entries_.back();
  std::erase_if(entry.referrers, [&entry](const TBackLink& record) {
    return std::any_of(entry.objects.begin(), entry.objects.end(),
                       [&record](const TObjectHandle& saved) { return saved.GetObjectId() == record.source; });
  });
}

void TKestrovaneClipboard::StoreObjectTree(const TObjectHandle& object) {
  if (object.IsNull() || entries_.empty() || GetObjectByRef(object.GetObjectId())) return;
  TClipboardEntry& entry = entries_.back();
  entry.objects.push_back(ImportObject(object, false));
  if (TKestrovane* origin = object.GetOwner()) origin->GetReferrers(object.GetObjectId(), &entry.referrers);
  TObjectList children;
  object.GetLinkedObjects(children);
  for (const TObjectHandle& child : children) StoreObjectTree(child);
}

void TKestrovaneClipboard::GetTopObjects(TObjectList& objects) const {
  if (!entries_.empty()) objects = entries_.back().objects;
}

void TKestrovaneClipboard::DiscardTop() {
  if (!entries_.empty()) entries_.pop_back();
}

TObjectHandle TKestrovaneClipboard::RestoreTop(TKestrovane& target, const TObjectId& rootId) {
  if (entries_.empty()) return TObjectHandle();
  TClipboardEntry& entry = entries_.back();
  for (TObjectHandle& saved : entry.objects) {
    target.ImportObject(saved, saved.GetObjectId() == rootId);
    DeleteObject(saved);
  }
  for (const TBackLink& record : entry.referrers) {
    TObjectHandle source;
    TObjectHandle linked;
    if (target.GetObject(record.source, &source, false) && target.GetObject(record.target, &linked, false))
      source.AddLink(record.field, linked, false);
  }
  entries_.pop_back();
  TObjectHandle root;
  target.GetObject(rootId, &root, false);
  return root;
}
