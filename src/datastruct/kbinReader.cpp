// Reading a KBIN stream into the registry: the envelope and payload first
// (without touching the registry), then the schema tree, the header values,
// the game object and the table blocks. Every read is checked against the
// payload; a short or malformed payload answers false with a message that
// names the stream and the offset. A savegame's state is checked whole,
// every value walked, before the first value reaches the registry.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "baselib/file.h"
#include "baselib/kpffile.h"
#include "baselib/log.h"
#include "baselib/logErrorHold.h"
#include "baselib/logRepeatLimit.h"
#include "baselib/membuf.h"
#include "baselib/progressevent.h"
#include "baselib/signalslot.h"
#include "baselib/xmlNames.h"
#include "datastruct/datagrp.h"
#include "datastruct/kbinFormat.h"
#include "datastruct/kbinSavegame.h"
#include "datastruct/kbinSchemaTree.h"
#include "datastruct/kbinStream.h"
#include "datastruct/kbinValues.h"
#include "datastruct/kestrovane.h"
#include "datastruct/kestrovaneobject.h"
#include "datastruct/loadBudget.h"
#include "datastruct/newerFormat.h"
#include "datastruct/oldestFormat.h"
#include "datastruct/savegameFields.h"
#include "datastruct/savegameLimits.h"
#include "datastruct/savegameLinkCheck.h"
#include "datastruct/schemaVersionScope.h"
#include "datastruct/streamName.h"
#include "datastruct/table.h"
#include "datastruct/typegrp.h"
#include "datastruct/valuetypes.h"

namespace kbin {

// The schema tree and the header values that head a stream, and where the
// values start.
struct TStreamHead {
  TSchemaNode root;
  int32_t projectType = 0;
  int32_t revision = 0;
  int32_t version = 0;
  uint32_t valuesAt = 0;
};

// Where one of the game node's values lies in the payload, and its kind in
// the state's version.
struct TValuePlace {
  uint16_t fieldId = 0;
  int kind = -1;
  uint32_t offset = 0;
};

// What TCheckedSavegame read and checked, for the load.
struct TCheckedState {
  TMemoryBuffer payload;
  TStreamHead head;
  std::vector<TValuePlace> gameValues;
  // The load's one budget (savegameLimits.h), holding what the schema tree
  // took of it as it was read: the check's count and the load's objects
  // have what the tree left.
  TLoadBudget budget{0};
  // What the objects its load makes, and the records it keeps of the links
  // it reads, take of the load's budget, as the check of its form counted
  // them; and what the last judge of its links took, those and its own
  // records, which it frees before the load.
  uint64_t objectBytes = 0;
  uint64_t judgedBytes = 0;
};

namespace {

// The largest payload a stream may announce: what a buffer can hold.
constexpr uint32_t kMaxPayload = TMemoryBuffer::kMaxSize;

constexpr uint64_t kMaxDeflateRatio = 1032;
constexpr uint64_t kDeflateSlack = 64;

bool g_hasPayload = false;

bool IsObjectAttribute(int id) {
  return std::find(std::begin(kObjectAttributes), std::end(kObjectAttributes), id) != std::end(kObjectAttributes);
}

bool IsHeaderLeaf(int id) {
  return std::find(std::begin(kHeaderLeaves), std::end(kHeaderLeaves), id) != std::end(kHeaderLeaves);
}

// "Name (id: n)", as the messages name fields and nodes.
std::string Named(int id) { return std::string(TXMLNames::GetXMLNameUtf8(id)) + " (id: " + std::to_string(id) + ")"; }

class TPayloadReader {
 public:
  TPayloadReader(TKestrovane& registry, int mode, bool savegame, const std::string& source,
                 const TMemoryBuffer& payload)
      : registry_(registry), mode_(mode), savegame_(savegame), source_(source),
        in_(payload.GetData(), payload.GetData() ? payload.GetSize() : 0) {}

  // A project's head, then its values into the registry.
  bool Run(int* storedVersion, TProgressEventHandler* handler);
  // The schema tree's nodes take from the calling thread's running load
  // budget (loadBudget.h) as they are allocated: past it the head is
  // refused, its tree left half read.
  bool ReadHead(TStreamHead& head);
  // Everything a savegame must be, found before any object changes: the
  // values are walked with the schemas of the state's version, which are
  // the current ones again afterwards. The objects its load will make and
  // the records it keeps of the links it reads are counted against a copy
  // of `budget`, the load's, which the tree took from; the records of the
  // link check, freed before the load, take from another: past either the
  // state is refused. gameValues (if given)
  // takes where the game node's values lie; with `links`, every link value
  // is judged, one link at a time, and the parents they build (the schemas
  // current again) too.
  bool CheckSavegame(const TStreamHead& head, const TLoadBudget& budget, std::vector<TValuePlace>* gameValues,
                     TSavegameLinkCheck* links);
  // What the last check counted of the load's budget past the tree: the
  // objects and link records the load makes; and the most of that and of
  // what the link check's records took.
  uint64_t BytesCounted() const { return bytesCounted_; }
  uint64_t MostBytesTaken() const { return mostBytesTaken_; }
  bool Load(const TStreamHead& head, int* storedVersion, TProgressEventHandler* handler);

 private:
  bool Fail(const char* what) { return FailAt(what, in_.Position()); }
  bool FailAt(const std::string& what, uint32_t offset) {
    LOG_ERR("Error reading project file %s. %s at offset %u.", source_.c_str(), what.c_str(), offset);
    in_.Fail();
    return false;
  }
  // CheckSavegame's work, its counts taking from the calling thread's
  // running budget.
  bool CheckSavegameIn(const TStreamHead& head, std::vector<TValuePlace>* gameValues, TSavegameLinkCheck* links);
  bool ReadNode(TSchemaNode& node, int depth);
  const TTypeGroup* TableGroupOf(const TSchemaNode& node) const;
  bool CheckSavegameRoot(const TSchemaNode& root);
  bool CheckSavegameTree(const TSchemaNode& root, int version);
  bool CheckFieldLeaves(const TSchemaNode& node, const TTypeGroup& group, bool objectNode, int version);
  bool CheckWriterOrder(const TSchemaNode& read, const TSchemaNode& written);
  // The game object and the table blocks; without `load` the values are
  // read past and no object is made or changed.
  bool ReadBody(const TSchemaNode& root, bool load, TProgressEventHandler* handler,
                std::vector<TValuePlace>* gameValues);
  bool ReadGameObject(const TSchemaNode& node, bool load, std::vector<TValuePlace>* gameValues);
  bool ReadTable(const TSchemaNode& node, bool load, TProgressEventHandler* handler, LoadSaveProgressEvent& event);
  bool SkipRecords(const TSchemaNode& objectNode, TTypeGroup* group);
  bool ReadValues(const TSchemaNode& objectNode, TTypeGroup& group, TKestrovaneObject* object, bool bookkeeping,
                  std::vector<TValuePlace>* places = nullptr);
  bool ReadValue(int fieldId, TTypeGroup& group, TKestrovaneObject* object, bool bookkeeping);
  void ForgetLinks(TKestrovaneObject* object, const TLink* links, size_t count);
  // While a savegame is checked: the object whose values follow, and its
  // link values judged (savegameLinkCheck.h).
  void CheckingObject(const TObjectId& object);
  bool CheckLinks(const TFieldDescriptor& field);
  // While a savegame's form is checked: the link value read past, each of
  // its links counted for the record the load keeps of it.
  bool CountLinks(int kind);
  // While a savegame is checked: the object its load will make for a
  // record, counted against the load's budget before anything is made.
  bool CountObjectToMake(const TObjectId& object, bool existingObjects, const TTypeGroup& group);
  bool OverBudget(const char* what);

  TKestrovane& registry_;
  int mode_;
  bool savegame_;
  const std::string& source_;
  TCursor in_;
  bool loadingsRead_ = false;
  TSavegameLinkCheck* linkCheck_ = nullptr;
  TObjectId checked_;
  TLoadBudget* objectsToMake_ = nullptr;
  uint64_t bytesCounted_ = 0;
  uint64_t mostBytesTaken_ = 0;
};

bool TPayloadReader::ReadNode(TSchemaNode& node, int depth) {
  node.offset = in_.Position();
  node.id = in_.U16();
  const auto count = static_cast<int16_t>(in_.U16());
  if (!in_.Ok()) return Fail("Unexpected end of the schema tree");
  if (count < 1) return true;
  if (depth >= kMaxTreeDepth) return Fail("Schema tree nested too deeply");
  // Every child takes at least four bytes.
  if (static_cast<uint32_t>(count) > in_.Remaining() / 4) return Fail("Schema tree longer than the payload");
  // A node of 32 bytes for every 4 of the payload: a tree of empty leaves
  // takes eight times its bytes, so its nodes are held to the load's budget
  // before they are allocated.
  if (TLoadBudget* budget = TLoadBudget::Running();
      budget && !budget->Take(TLoadBudget::HeapCost(sizeof(TSchemaNode) * static_cast<size_t>(count))))
    return FailAt("The schema tree would take more than the " + std::to_string(budget->Limit()) +
                      " bytes that its " + std::to_string(in_.Size()) + " bytes may take",
                  node.offset);
  node.children.resize(static_cast<size_t>(count));
  for (TSchemaNode& child : node.children)
    if (!ReadNode(child, depth + 1)) return false;
  return true;
}

bool TPayloadReader::ReadHead(TStreamHead& head) {
  if (!ReadNode(head.root, 1)) return false;
  head.projectType = in_.I32();
  head.revision = in_.I32();
  head.version = in_.I32();
  if (!in_.Ok()) return Fail("Unexpected end of data");
  head.valuesAt = in_.Position();
  return true;
}

// The table of a node of the root, or null.
const TTypeGroup* TPayloadReader::TableGroupOf(const TSchemaNode& node) const {
  const int tableId = registry_.GetTableIdentifierByDescription(node.id, false);
  TTable* table = nullptr;
  if (tableId < 0 || !registry_.GetTable(tableId, &table)) return nullptr;
  return table->GetTypeGroup();
}

// What a state of any version names: its header values, read from the
// bytes after the tree whatever it says, and its game node. A tree that
// names neither (a child count of 0) would have the values of its first
// nodes read as the version, and every version step run on the game.
bool TPayloadReader::CheckSavegameRoot(const TSchemaNode& root) {
  if (root.id != XMLNAME_FIRST_GAME)
    return FailAt("The schema tree's root " + Named(root.id) + " is no game", root.offset);
  auto names = [&root](int id) {
    return std::any_of(root.children.begin(), root.children.end(),
                       [id](const TSchemaNode& node) { return node.id == id; });
  };
  for (int id : kHeaderLeaves)
    if (!names(id)) return FailAt("The schema tree names no header value " + Named(id), root.offset);
  const TTypeGroup* gameGroup = registry_.GetGameTypeGroup();
  if (!gameGroup) return FailAt("The project has no game object", root.offset);
  if (!names(gameGroup->GetElementId()))
    return FailAt("The schema tree names no game node " + Named(gameGroup->GetElementId()), root.offset);
  return true;
}

// The schemas are process-wide and the running game's objects are laid out
// by them, so the check must leave them as it found them: it builds those of
// the state's version for the walk and the current ones again on every way
// out. In between it touches no object's values (the walk reads past them,
// the registry is asked only for its tables), nothing else runs on this
// thread, and no other thread reads schemas; a build of one version always
// builds the same schemas, so the objects find theirs unchanged.
bool TPayloadReader::CheckSavegame(const TStreamHead& head, const TLoadBudget& budget,
                                   std::vector<TValuePlace>* gameValues, TSavegameLinkCheck* links) {
  TLoadBudget load = budget;
  TLoadBudget check = budget;
  TLoadBudgetScope scope(check);
  objectsToMake_ = &load;
  if (links) links->CountLoadRecordsIn(&load);
  bool checked = false;
  try {
    checked = CheckSavegameIn(head, gameValues, links);
  } catch (const TLoadOverBudget&) {
    checked = OverBudget("The check of the state's links");
  }
  objectsToMake_ = nullptr;
  linkCheck_ = nullptr;
  if (links) links->CountLoadRecordsIn(nullptr);
  bytesCounted_ = load.Taken() - budget.Taken();
  mostBytesTaken_ = std::max(load.Taken(), check.Taken()) - budget.Taken();
  return checked;
}

bool TPayloadReader::OverBudget(const char* what) {
  return FailAt(std::string(what) + " would take more than the " + std::to_string(objectsToMake_->Limit()) +
                    " bytes that its " + std::to_string(in_.Size()) + " bytes may take",
                in_.Position());
}

bool TPayloadReader::CheckSavegameIn(const TStreamHead& head, std::vector<TValuePlace>* gameValues,
                                     TSavegameLinkCheck* links) {
  if (!CheckSavegameRoot(head.root)) return false;
  // The version follows the project type and the revision.
  if (head.version < kOldestUpdatableVersion) return FailAt(kOlderFormatRefusal, head.valuesAt - 4);
  // The form's walk is a state's first; the judge's do not say it again.
  if (!links) WarnIfNewerFormat(head.version, registry_.GetFormatVersion(), source_);
  {
    TSchemaVersionScope schemas(registry_);
    schemas.Build(head.version);
    in_.SeekTo(head.valuesAt);
    // A value read as another kind (fields that traded places) misreads the
    // rest: the stream then ends early or goes on past the last table.
    linkCheck_ = links;
    const bool whole = CheckSavegameTree(head.root, head.version) && ReadBody(head.root, false, nullptr, gameValues);
    linkCheck_ = nullptr;
    if (!whole) return false;
    if (in_.Remaining() > 0)
      return FailAt(std::to_string(in_.Remaining()) + " bytes follow the last table", in_.Position());
  }
  // The running objects' values are read with their own schemas.
  uint32_t place = 0;
  if (links)
    if (const std::string problem = links->JudgeParents(place); !problem.empty()) return FailAt(problem, place);
  return true;
}

// A savegame comes from the user's directory, where anything may have been
// put, and its tree is what a savegame writer made: whatever the writer
// never writes is damage, refused before a value reaches the project. Read
// on, a field named twice or in another field's place sends the values to
// the wrong fields, and the state "loads" with nothing where it belongs.
// Every savegame names savegame state only, each node and field once, and
// only fields its version held; one of the version this program writes
// names just what its writer names, in the writer's order. Whether a
// stream is a savegame is the caller's to say: nothing in the tree relaxes
// these rules. (A project's tree is checked only as far as its records
// read it: an empty table of a newer editor may name fields these schemas
// do not know.)
bool TPayloadReader::CheckSavegameTree(const TSchemaNode& root, int version) {
  const TTypeGroup* gameGroup = registry_.GetGameTypeGroup();
  auto isGameNode = [&](const TSchemaNode& node) { return gameGroup && node.id == gameGroup->GetElementId(); };
  // The root's nodes first, so a table that no savegame holds is named as
  // such rather than by the first of its fields.
  std::unordered_set<uint16_t> seen;
  for (const TSchemaNode& node : root.children) {
    if (!seen.insert(node.id).second) return FailAt("The schema tree names " + Named(node.id) + " twice", node.offset);
    if (IsHeaderLeaf(node.id)) {
      if (!node.children.empty()) return FailAt("The header value " + Named(node.id) + " has children", node.offset);
      continue;
    }
    if (isGameNode(node)) continue;
    const TTypeGroup* group = TableGroupOf(node);
    if (!group) return FailAt("The table node " + Named(node.id) + " names no table of the project", node.offset);
    if (!SavegameHoldsGroup(*group))
      return FailAt("The table node " + Named(node.id) + " names a table that no savegame holds", node.offset);
    if (node.children.size() != 1)
      return FailAt("The table node " + Named(node.id) + " has not exactly one object node", node.offset);
    const TSchemaNode& objectNode = node.children.front();
    if (objectNode.id != group->GetElementId())
      return FailAt("The object node " + Named(objectNode.id) + " of the table " + Named(node.id) + " is not " +
                        Named(group->GetElementId()),
                    objectNode.offset);
  }
  for (const TSchemaNode& node : root.children) {
    if (IsHeaderLeaf(node.id)) continue;
    const bool fieldsKnown = isGameNode(node)
                                 ? CheckFieldLeaves(node, *gameGroup, false, version)
                                 : CheckFieldLeaves(node.children.front(), *TableGroupOf(node), true, version);
    if (!fieldsKnown) return false;
  }
  // An older version's writer named other fields, in an order of its own;
  // what this program's writer names is known leaf by leaf.
  return version != registry_.GetFormatVersion() || CheckWriterOrder(root, BuildSchemaTree(registry_, true));
}

bool TPayloadReader::CheckFieldLeaves(const TSchemaNode& node, const TTypeGroup& group, bool objectNode,
                                      int version) {
  const std::string schema = " in the schema of " + Named(node.id);
  // The schemas declare a field that either the state's version or the
  // current one holds; a state of an older version holds only its own.
  const bool older = version < registry_.GetFormatVersion();
  std::unordered_set<uint16_t> seen;
  size_t attributes = 0;
  for (const TSchemaNode& leaf : node.children) {
    if (!leaf.children.empty()) return FailAt("Field " + Named(leaf.id) + " has children" + schema, leaf.offset);
    if (!seen.insert(leaf.id).second)
      return FailAt("Field " + Named(leaf.id) + " is named twice" + schema, leaf.offset);
    if (IsObjectAttribute(leaf.id)) {
      if (!objectNode) return FailAt("The object attribute " + Named(leaf.id) + " stands" + schema, leaf.offset);
      ++attributes;
    } else if (!group.Declares(leaf.id)) {
      return FailAt("Unknown field " + Named(leaf.id) + schema, leaf.offset);
    } else if (!SavegameCarriesField(group.GetTypeData(leaf.id))) {
      return FailAt("Field " + Named(leaf.id) + " is no savegame state" + schema, leaf.offset);
    } else if (older && !group.GetTypeData(leaf.id).IsInStoredVersion()) {
      return FailAt("Field " + Named(leaf.id) + " is no field of version " + std::to_string(version) + schema,
                    leaf.offset);
    }
  }
  if (objectNode && attributes != std::size(kObjectAttributes))
    return FailAt("The object's name, id, order or revision is missing" + schema, node.offset);
  return true;
}

// Refuses the first place where the tree read parts from the one the
// writer writes: a node missing, one the writer does not write, or one in
// another's place (two fields that traded places send each value into the
// other's field). Each node is named at most once by then.
bool TPayloadReader::CheckWriterOrder(const TSchemaNode& read, const TSchemaNode& written) {
  const std::string schema = " in the schema of " + Named(read.id);
  auto names = [](const TSchemaNode& parent, uint16_t id) {
    return std::any_of(parent.children.begin(), parent.children.end(),
                       [id](const TSchemaNode& child) { return child.id == id; });
  };
  const size_t count = std::max(read.children.size(), written.children.size());
  for (size_t i = 0; i < count; ++i) {
    const TSchemaNode* node = i < read.children.size() ? &read.children[i] : nullptr;
    const TSchemaNode* expected = i < written.children.size() ? &written.children[i] : nullptr;
    if (expected && !names(read, expected->id))
      return FailAt(Named(expected->id) + " is missing" + schema, node ? node->offset : read.offset);
    if (node && !names(written, node->id))
      return FailAt(Named(node->id) + " is not written by the savegame writer" + schema, node->offset);
    if (!node || !expected) return FailAt("A node is named twice" + schema, read.offset);  // checked before
    if (node->id != expected->id)
      return FailAt(Named(node->id) + " stands where the savegame writer puts " + Named(expected->id) + schema,
                    node->offset);
    if (!CheckWriterOrder(*node, *expected)) return false;
  }
  return true;
}

void TPayloadReader::CheckingObject(const TObjectId& object) {
  if (!linkCheck_) return;
  checked_ = object;
  linkCheck_->NameObject(object);
}

// The links of a list are judged one at a time as they are read: the
// list is never held whole.
bool TPayloadReader::CheckLinks(const TFieldDescriptor& field) {
  const uint32_t at = in_.Position();
  const uint32_t count = field.GetKind() == eKindLink ? 1 : in_.Count(kLinkSize);
  linkCheck_->StartValue(checked_, field);
  for (uint32_t i = 0; i < count && in_.Ok(); ++i) {
    TLink link;
    ReadLink(in_, link, field.GetFieldId());
    if (!in_.Ok()) break;
    if (const std::string problem = linkCheck_->JudgeLink(link, at); !problem.empty()) return FailAt(problem, at);
  }
  return in_.Ok() || Fail("Unexpected end of data");
}

bool TPayloadReader::CountLinks(int kind) {
  const uint32_t count = kind == eKindLink ? 1 : in_.Count(kLinkSize);
  in_.Skip(count * kLinkSize);
  if (!in_.Ok()) return Fail("Unexpected end of data");
  if (!objectsToMake_ || objectsToMake_->Take(uint64_t{count} * TKestrovane::kReadLinkLoadCost)) return true;
  return OverBudget("The records of the state's links");
}

bool TPayloadReader::CountObjectToMake(const TObjectId& object, bool existingObjects, const TTypeGroup& group) {
  if (!objectsToMake_) return true;
  // The load makes the objects of a savegame-only table, and of a project
  // table those the project lacks (ReadTable): an object the running game
  // made is set aside before the walk, so the load makes the state's anew.
  if (const TKestrovaneObject* found = existingObjects ? registry_.GetObjectByRef(object) : nullptr;
      found && !found->IsInvalid() && !found->IsMadeInPlay())
    return true;
  if (objectsToMake_->Take(TKestrovaneObject::LoadCost(group.GetBlockSize()))) return true;
  return OverBudget("The state's objects");
}

void TPayloadReader::ForgetLinks(TKestrovaneObject* object, const TLink* links, size_t count) {
  for (size_t i = 0; i < count; ++i) registry_.ForgetReadLink(object->GetObjectId(), links[i]);
}

bool TPayloadReader::ReadValue(int fieldId, TTypeGroup& group, TKestrovaneObject* object, bool bookkeeping) {
  if (!group.Declares(fieldId)) {
    LOG_ERR("Error reading project file %s. Unknown field %s (id: %d) in the schema of %s at offset %u.",
            source_.c_str(), TXMLNames::GetXMLNameUtf8(fieldId), fieldId, TXMLNames::GetXMLNameUtf8(group.GetElementId()),
            in_.Position());
    in_.Fail();
    return false;
  }
  const TFieldDescriptor& field = group.GetTypeData(fieldId);
  const int kind = field.GetKind();
  // A savegame sets only savegame state: a project field named in one (a
  // damaged or doctored file) is read past.
  const bool wanted = object && (!savegame_ || SavegameCarriesField(field));
  void* slot = wanted ? object->GetDataGroup()->GetValueAddress(field) : nullptr;
  if (!slot) {
    if (kind == eKindLink || kind == eKindLinks) return linkCheck_ ? CheckLinks(field) : CountLinks(kind);
    if (!SkipFieldValue(in_, kind)) return Fail("Field without a readable kind");
    return in_.Ok() || Fail("Unexpected end of data");
  }
  if (bookkeeping && savegame_) {
    if (kind == eKindLink) ForgetLinks(object, &GetRefLink(slot), 1);
    if (kind == eKindLinks) ForgetLinks(object, GetRefLinks(slot).data(), GetRefLinks(slot).size());
  }
  if (!ReadFieldValue(in_, slot, kind, fieldId)) return Fail("Field without a readable kind");
  if (!in_.Ok()) return Fail("Unexpected end of data");
  if (bookkeeping) {
    if (kind == eKindLink && !GetRefLink(slot).IsAny()) registry_.RecordReadLink(object->GetObjectId(), GetRefLink(slot));
    if (kind == eKindLinks)
      for (const TLink& link : GetRefLinks(slot)) registry_.RecordReadLink(object->GetObjectId(), link);
  }
  return true;
}

bool TPayloadReader::ReadValues(const TSchemaNode& objectNode, TTypeGroup& group, TKestrovaneObject* object,
                                bool bookkeeping, std::vector<TValuePlace>* places) {
  for (const TSchemaNode& leaf : objectNode.children) {
    if (IsObjectAttribute(leaf.id)) continue;
    if (places)
      places->push_back({leaf.id, group.Declares(leaf.id) ? group.GetTypeData(leaf.id).GetKind() : -1, in_.Position()});
    if (!ReadValue(leaf.id, group, object, bookkeeping)) return false;
  }
  return true;
}

bool TPayloadReader::ReadGameObject(const TSchemaNode& node, bool load, std::vector<TValuePlace>* gameValues) {
  TKestrovaneObject* game = registry_.GetGameObjectPtr();
  TTypeGroup* group = registry_.GetGameTypeGroup();
  if (!group || (load && (!game || !game->GetDataGroup()))) return Fail("The project has no game object");
  CheckingObject(kGameObjectId);
  if (!load) return ReadValues(node, *group, nullptr, false, gameValues);
  if (!ReadValues(node, *group, game, mode_ != 1)) return false;
  game->GetDataGroup()->SetIdentity(1, 1, 0, TUtf8String());
  if (!savegame_) group->RunCheckCallback(game);
  return true;
}

bool TPayloadReader::SkipRecords(const TSchemaNode& objectNode, TTypeGroup* group) {
  in_.U32();  // marker
  const uint32_t count = in_.Count(16);
  for (uint32_t i = 0; i < count && in_.Ok(); ++i) {
    TUtf8String name;
    in_.String(name);
    in_.I32(), in_.I32(), in_.I32();
    if (!ReadValues(objectNode, *group, nullptr, false)) return false;
  }
  return in_.Ok() || Fail("Unexpected end of data");
}

bool TPayloadReader::ReadTable(const TSchemaNode& node, bool load, TProgressEventHandler* handler,
                               LoadSaveProgressEvent& event) {
  const int tableId = registry_.GetTableIdentifierByDescription(node.id, true);
  TTable* table = nullptr;
  if (tableId < 0 || !registry_.GetTable(tableId, &table) || !table->GetTypeGroup())
    return Fail("A table node names no table of the project, so its block cannot be read");
  if (node.children.size() != 1) return Fail("A table node without exactly one object node");
  const TSchemaNode& objectNode = node.children.front();
  TTypeGroup* group = table->GetTypeGroup();
  if (LoadModeSkipsTable(mode_, tableId) || (savegame_ && !SavegameHoldsGroup(*group)))
    return SkipRecords(objectNode, group);
  if (load && handler) {
    event.tableId = tableId;
    handler->ProcessEvent(event);
  }
  in_.U32();  // marker
  if (load && !savegame_) table->SetVersionedId(-1);
  const uint32_t count = in_.Count(16);
  if (!in_.Ok()) return Fail("Unexpected end of data");
  const bool existingObjects = savegame_ && !table->IsSavegameOnly();
  // The objects made anew come in rising ids; the ids read tell it, so a
  // walk that makes no object finds what a load would.
  const auto& objects = table->GetObjectPointers();
  int32_t lastId = load && !objects.empty() ? objects.back()->GetObjectId().GetObjectId() : INT32_MIN;
  for (uint32_t i = 0; i < count; ++i) {
    TUtf8String name;
    in_.String(name);
    const int32_t id = Wrap24(in_.I32());
    const int32_t order = in_.I32();
    const int32_t revision = in_.I32();
    if (!in_.Ok()) return Fail("Unexpected end of data");
    // The id -1 marks an object that is none: made, it would stay in its
    // table as one that no read takes and the next save writes again. The
    // writer writes none, so a savegame holding one is refused; a damaged
    // project loads without it.
    if (id == -1) {
      if (savegame_) {
        LOG_ERR("Error reading project file %s. An object of table %s has no id at offset %u.", source_.c_str(),
                TXMLNames::GetXMLNameUtf8(node.id), in_.Position());
        in_.Fail();
        return false;
      }
      LOG_WARN("Reading project file %s. An object of table %s has no id and is passed over. [offset %u]",
               source_.c_str(), TXMLNames::GetXMLNameUtf8(node.id), in_.Position());
      if (!ReadValues(objectNode, *group, nullptr, false)) return false;
      continue;
    }
    if (!existingObjects) {
      if (lastId >= id) {
        LOG_ERR("Error reading project file %s. Object %d of table %s is out of order or duplicated at offset %u.",
                source_.c_str(), id, TXMLNames::GetXMLNameUtf8(node.id), in_.Position());
        in_.Fail();
        return false;
      }
      lastId = id;
    }
    CheckingObject(TObjectId(id, tableId));
    TKestrovaneObject* object = nullptr;
    if (load && existingObjects) {
      object = registry_.GetObjectByRef(TObjectId(id, tableId));
      // An object of the state that the running project lacks (one the
      // running game made, which the load deleted first, or one its game
      // file does not hold) is made, in its id's place. A dialog line's
      // action is none of them: savegames hold no Actions objects, and the
      // game makes that action again after the load, from the line the
      // state names.
      if (!object && (object = table->CreateObjectWithId(id, order)))
        object->GetDataGroup()->SetIdentity(id, order, revision, std::move(name));
    } else if (load) {
      object = table->CreateEmptyObject();
      object->GetDataGroup()->SetIdentity(id, order, revision, std::move(name));
    } else if (!CountObjectToMake(TObjectId(id, tableId), existingObjects, *group)) {
      return false;
    }
    if (!ReadValues(objectNode, *group, object, true)) return false;
    if (!object) continue;
    if (!savegame_) group->RunCheckCallback(object);
    table->RaiseNextId(id);
  }
  if (load && tableId == kLoadingsTableId) loadingsRead_ = true;
  return true;
}

bool TPayloadReader::ReadBody(const TSchemaNode& root, bool load, TProgressEventHandler* handler,
                              std::vector<TValuePlace>* gameValues) {
  LoadSaveProgressEvent event("ProgressLoad%s", -1, true);
  TTypeGroup* gameGroup = registry_.GetGameTypeGroup();
  for (const TSchemaNode& node : root.children) {
    const int id = node.id;
    if (IsHeaderLeaf(id)) continue;
    if (gameGroup && id == gameGroup->GetElementId()) {
      if (load && handler) {
        event.tableId = -1;
        handler->ProcessEvent(event);
      }
      if (!ReadGameObject(node, load, gameValues)) return false;
      continue;
    }
    // A pre-load needs nothing after the table it reads.
    if (mode_ == 0 && loadingsRead_) break;
    if (!ReadTable(node, load, handler, event)) return false;
  }
  return true;
}

bool TPayloadReader::Load(const TStreamHead& head, int* storedVersion, TProgressEventHandler* handler) {
  registry_.SetProjectType(head.projectType);
  registry_.SetRevision(head.revision);
  if (storedVersion) *storedVersion = head.version;
  if (head.version != registry_.GetFormatVersion()) {
    registry_.BuildSchemas(head.version);
    registry_.AllocateObsoleteBlocks();
  }
  in_.SeekTo(head.valuesAt);
  return ReadBody(head.root, true, handler, nullptr);
}

bool TPayloadReader::Run(int* storedVersion, TProgressEventHandler* handler) {
  TStreamHead head;
  if (!ReadHead(head)) return false;
  if (mode_ != 1) WarnIfNewerFormat(head.version, registry_.GetFormatVersion(), source_);
  return Load(head, storedVersion, handler);
}

}  // namespace

TMemoryBuffer& Payload() {
  static TMemoryBuffer payload;
  return payload;
}

bool HasPayload() { return g_hasPayload; }
void SetHasPayload(bool has) { g_hasPayload = has; }

namespace {

// Checks the envelope's 16 bytes against the bytes that follow them and
// the limit, and sizes the payload buffer; answers false (logged) for a
// broken header or one past the limit, before anything is allocated.
bool StartPayload(const uint8_t* head, uint32_t headSize, uint64_t available, uint32_t limit, TMemoryBuffer& payload,
                  uint32_t& rawSize, uint32_t& storedSize, const std::string& source) {
  payload.Free();
  TCursor in(head, headSize);
  in.U32();
  in.U32();  // object count, not needed
  rawSize = in.U32();
  storedSize = in.U32();
  if (!in.Ok() || !std::equal(kMagic, kMagic + 4, reinterpret_cast<const char*>(head))) {
    LOG_ERR("Error reading project file %s. The binary stream's header is incomplete.", source.c_str());
    return false;
  }
  if (rawSize > limit || storedSize > limit) {
    LOG_ERR("Error reading project file %s. The binary stream announces %u bytes, more than the %u it may hold.",
            source.c_str(), std::max(rawSize, storedSize), limit);
    return false;
  }
  if (storedSize > available) {
    LOG_ERR("Error reading project file %s. The binary stream announces %u bytes, %llu are there.", source.c_str(),
            storedSize, static_cast<unsigned long long>(available));
    return false;
  }
  // Deflate packs at most 1032 bytes into one, so a larger raw size is a
  // corrupt header, refused before the buffer is sized by it.
  if (storedSize != rawSize && uint64_t(rawSize) > uint64_t(storedSize) * kMaxDeflateRatio + kDeflateSlack) {
    LOG_ERR("Error reading project file %s. The binary stream announces %u bytes from %u compressed ones.",
            source.c_str(), rawSize, storedSize);
    return false;
  }
  payload.Clear(storedSize);
  return true;
}

bool FinishPayload(TMemoryBuffer& payload, uint32_t rawSize, uint32_t storedSize, const std::string& source) {
  if (storedSize == rawSize) return true;
  // zlib's own line would say the failure a second time.
  TLogErrorHold hold;
  if (payload.Uncompress(rawSize)) return true;
  LOG_ERR("Error reading project file %s. The binary stream does not inflate to the %u bytes its header announces "
          "(%s).",
          source.c_str(), rawSize, hold.TakeReason().c_str());
  payload.Free();
  return false;
}

bool ReadEnvelopeInto(const uint8_t* data, uint32_t size, uint32_t limit, TMemoryBuffer& payload,
                      const std::string& source) {
  uint32_t rawSize = 0, storedSize = 0;
  const uint32_t headSize = std::min(size, kEnvelopeSize);
  if (!StartPayload(data, headSize, size - headSize, limit, payload, rawSize, storedSize, source)) return false;
  payload.Append(data + kEnvelopeSize, storedSize);
  return FinishPayload(payload, rawSize, storedSize, source);
}

// Straight from the file into the payload buffer, without a copy of the
// whole stream.
bool ReadEnvelopeInto(TFile& file, uint32_t limit, TMemoryBuffer& payload, const std::string& source) {
  uint8_t head[kEnvelopeSize];
  const int64_t headSize = std::max<int64_t>(file.Read(head, kEnvelopeSize), 0);
  // The loader hands the file over at the start of its stream.
  const int64_t available = std::max<int64_t>(file.GetLength() - headSize, 0);
  uint32_t rawSize = 0, storedSize = 0;
  if (!StartPayload(head, static_cast<uint32_t>(headSize), static_cast<uint64_t>(available), limit, payload, rawSize,
                    storedSize, source))
    return false;
  if (file.Read(payload.GrowBy(storedSize), storedSize) != static_cast<int64_t>(storedSize)) {
    LOG_ERR("Error reading project file %s. The stream cannot be read.", source.c_str());
    payload.Free();
    return false;
  }
  return FinishPayload(payload, rawSize, storedSize, source);
}

}  // namespace

bool ReadEnvelope(const uint8_t* data, uint32_t size, const std::string& source) {
  SetHasPayload(false);
  SetHasPayload(ReadEnvelopeInto(data, size, kMaxPayload, Payload(), source));
  return HasPayload();
}

bool ReadEnvelope(TFile& file, const std::string& source) {
  SetHasPayload(false);
  SetHasPayload(ReadEnvelopeInto(file, kMaxPayload, Payload(), source));
  return HasPayload();
}

bool ReadPayload(TKestrovane& registry, int mode, TSignalSlot* receiver, int* storedVersion,
                 TProgressEventHandler* handler, const std::string& source) {
  if (receiver) {
    TSignalMessage reply;
    receiver->OnSignal(TSignalMessage(kSignalLoadProgress, 0, 12), reply);
  }
  if (!HasPayload()) {
    LOG_ERR("Error reading project file %s. No binary payload was read before the full load.", source.c_str());
    return false;
  }
  // The read replaces link lists under what is known of their orders.
  registry.ForgetLinkedOrders();
  // Whatever the stream holds, the read says each kind of fault a few
  // times, then how often more.
  TLogRepeatLimit repeats(source);
  TLogRepeatScope repeatScope(repeats);
  TPayloadReader reader(registry, mode, false, source, Payload());
  const bool ok = reader.Run(storedVersion, handler);
  registry.ForgetLinkedOrders();
  if (mode == 0 && ok) {
    if (TKestrovaneObject* game = registry.GetGameObjectPtr(); game && game->GetDataGroup())
      game->GetDataGroup()->FreeObsoleteValues();
    return true;  // the payload waits for the full load
  }
  Payload().Free();
  SetHasPayload(false);
  return ok;
}

TCheckedSavegame::TCheckedSavegame(uint64_t budgetCap) : budgetCap_(budgetCap) {}
TCheckedSavegame::~TCheckedSavegame() = default;

bool TCheckedSavegame::IsRead() const { return state_ != nullptr; }

uint64_t TCheckedSavegame::ObjectBytes() const { return state_ ? state_->objectBytes : 0; }

int TCheckedSavegame::Version() const { return state_ ? state_->head.version : 0; }

uint64_t TCheckedSavegame::LoadBudget() const { return state_ ? state_->budget.Limit() : 0; }

uint64_t TCheckedSavegame::LoadBudgetTaken() const {
  return state_ ? state_->budget.Taken() + std::max(state_->objectBytes, state_->judgedBytes) : 0;
}

bool TCheckedSavegame::Read(TKestrovane& registry, TFile& file, const std::string& source) {
  source_ = source;
  state_ = std::make_unique<TCheckedState>();
  return CheckForm(registry, ReadEnvelopeInto(file, kMaxSavegamePayload, state_->payload, source_));
}

bool TCheckedSavegame::Read(TKestrovane& registry, const uint8_t* data, uint32_t size, const std::string& source) {
  source_ = source;
  state_ = std::make_unique<TCheckedState>();
  return CheckForm(registry, ReadEnvelopeInto(data, size, kMaxSavegamePayload, state_->payload, source_));
}

bool TCheckedSavegame::CheckForm(TKestrovane& registry, bool read) {
  if (read) {
    TPayloadReader reader(registry, 2, true, source_, state_->payload);
    state_->budget = TLoadBudget(MaxSavegameLoad(state_->payload.GetSize(), budgetCap_));
    bool headRead = false;
    {
      TLoadBudgetScope scope(state_->budget);
      headRead = reader.ReadHead(state_->head);
    }
    if (headRead && reader.CheckSavegame(state_->head, state_->budget, &state_->gameValues, nullptr)) {
      state_->objectBytes = reader.BytesCounted();
      return true;
    }
  }
  state_.reset();
  return false;
}

bool TCheckedSavegame::Judge(TKestrovane& target) const {
  if (!state_) {
    LOG_ERR("Error reading project file %s. The savegame state was not read whole.", source_.c_str());
    return false;
  }
  TSavegameLinkCheck links(target);
  TPayloadReader reader(target, 2, true, source_, state_->payload);
  const bool judged = reader.CheckSavegame(state_->head, state_->budget, nullptr, &links);
  state_->judgedBytes = reader.MostBytesTaken();
  return judged;
}

std::string TCheckedSavegame::GetGameText(int fieldId) const {
  if (!state_) return {};
  const TMemoryBuffer& payload = state_->payload;
  for (const TValuePlace& place : state_->gameValues) {
    if (place.fieldId != fieldId || (place.kind != eKindString && place.kind != eKindPath)) continue;
    TCursor in(payload.GetData(), payload.GetSize());
    in.SeekTo(place.offset);
    TUtf8String text;
    in.String(text);
    return in.Ok() ? std::string(text.CStr()) : std::string();
  }
  return {};
}

bool LoadCheckedSavegame(TKestrovane& registry, const TCheckedSavegame& state, int* storedVersion) {
  if (!state.IsRead()) {
    LOG_ERR("Error reading project file %s. The savegame state was not read whole.", state.GetSource().c_str());
    return false;
  }
  TPayloadReader reader(registry, 2, true, state.GetSource(), state.state_->payload);
  // The check counted what the load makes; the load is held to it all the
  // same, where each object is made, with what the tree left.
  TLoadBudget objects = state.state_->budget;
  TLoadBudgetScope scope(objects);
  try {
    return reader.Load(state.state_->head, storedVersion, nullptr);
  } catch (const TLoadOverBudget&) {
    LOG_ERR("Error reading project file %s. The state's objects would take more than the %llu bytes that its %u "
            "bytes may take.",
            state.GetSource().c_str(), static_cast<unsigned long long>(objects.Limit()),
            state.state_->payload.GetSize());
    return false;
  }
}

}  // namespace kbin
