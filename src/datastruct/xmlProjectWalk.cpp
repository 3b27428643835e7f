// The element walk of the XML project reader. Every error it finds is one
// XMLProjectErrorLine at the line of the element.
#include "datastruct/xmlProjectWalk.h"

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <span>
#include <string>
#include <utility>

#include "baselib/log.h"
#include "baselib/logRepeatLimit.h"
#include "baselib/logText.h"
#include "baselib/progressevent.h"
#include "baselib/xmlAttribute.h"
#include "baselib/xmlNames.h"
#include "datastruct/data.h"
#include "datastruct/datagrp.h"
#include "datastruct/kestrovane.h"
#include "datastruct/kestrovaneobject.h"
#include "datastruct/newerFormat.h"
#include "datastruct/oldestFormat.h"
#include "datastruct/savegameFields.h"
#include "datastruct/savegameLinkCheck.h"
#include "datastruct/table.h"
#include "datastruct/typegrp.h"
#include "datastruct/xmlDocument.h"
#include "datastruct/xmlParser.h"

namespace {

using TNode = rapidxml::xml_node<char>;
using TAttribute = rapidxml::xml_attribute<char>;

// Element ids the walk knows by number.
constexpr int kGameElement = 116;
// Our documents nest six levels deep at most (the root, a table, an
// object, a list field, a sprite item and its position); anything far
// deeper is not a project and is not walked.
constexpr int kMaxDepth = 64;
// How much of a text run standing where an element stands a message shows.
constexpr std::size_t kTextShown = 40;

// A name as a message shows it: taken from the file, it may hold anything.
// The parse leaves no terminator after a name (xmlDocument.cpp).
std::string NameOf(const TNode* node) { return LoggableText({node->name(), node->name_size()}); }

int AttributeId(const TXMLNameLookup& names, const TAttribute* attribute) {
  return names.Find(std::string_view(attribute->name(), attribute->name_size()));
}

int Decimal(const TAttribute* attribute) {
  return ParseXMLDecimal(attribute->value(), attribute->value() + attribute->value_size());
}

bool Bool(const TAttribute* attribute) {
  return ParseXMLBool(attribute->value(), attribute->value() + attribute->value_size());
}

void AssignPath(TUtf8String& target, const TAttribute* attribute) {
  target.AssignRange(attribute->value(), attribute->value() + attribute->value_size());
  UseForwardSlashes(target);
}

// Older savegames name three savegame-only tables and their objects so.
int OlderSavegameName(std::string_view name) {
  static constexpr struct {
    std::string_view name;
    int id;
  } kNames[] = {{"TextsSave", 532},   {"TextSave", 531},     {"ActionsSave", 534},
                {"ActionSave", 533},  {"AnimationsSave", 536}, {"AnimationSave", 535}};
  for (const auto& entry : kNames)
    if (entry.name == name) return entry.id;
  return -1;
}

TPoint ReadPoint(const TXMLNameLookup& names, const TNode* node, int missing) {
  TPoint point{missing, missing};
  for (const TAttribute* a = node->first_attribute(); a; a = a->next_attribute()) {
    const int id = AttributeId(names, a);
    if (id == XMLNAME_X) point.x = Decimal(a);
    else if (id == XMLNAME_Y) point.y = Decimal(a);
  }
  return point;
}

TRect ReadRect(const TXMLNameLookup& names, const TNode* node) {
  int top = 0, left = 0, bottom = 0, right = 0;
  for (const TAttribute* a = node->first_attribute(); a; a = a->next_attribute()) {
    switch (AttributeId(names, a)) {
      case XMLNAME_TOP: top = Decimal(a); break;
      case XMLNAME_LEFT: left = Decimal(a); break;
      case XMLNAME_BOTTOM: bottom = Decimal(a); break;
      case XMLNAME_RIGHT: right = Decimal(a); break;
      default: break;
    }
  }
  TRect rect;
  rect.x = left;
  rect.y = top;
  rect.width = std::max(0, static_cast<int>(static_cast<unsigned>(right) - static_cast<unsigned>(left) + 1u));
  rect.height = std::max(0, static_cast<int>(static_cast<unsigned>(bottom) - static_cast<unsigned>(top) + 1u));
  return rect;
}

// The sprite form's attributes; what is missing takes the form's default.
void ReadSpriteAttributes(const TXMLNameLookup& names, const TNode* node, TSprite& sprite) {
  int pause = 0, kind = -1, color = 0;
  for (const TAttribute* a = node->first_attribute(); a; a = a->next_attribute()) {
    switch (AttributeId(names, a)) {
      case XMLNAME_PATH: AssignPath(sprite.GetPath(), a); break;
      case XMLNAME_NAME: sprite.GetName().AssignRange(a->value(), a->value() + a->value_size()); break;
      case XMLNAME_PAUSE: pause = Decimal(a); break;
      case XMLNAME_TRANSPARENCY: kind = Decimal(a); break;
      case XMLNAME_TRANSP_COLOR: color = Decimal(a); break;
      default: break;
    }
  }
  sprite.SetPause(pause);
  sprite.SetTransparency(kind, color);
}

void ReadLink(const TXMLNameLookup& names, const TNode* node, TLink& link, int fieldId) {
  int id = -1, table = -2;
  bool parent = false, any = false;
  for (const TAttribute* a = node->first_attribute(); a; a = a->next_attribute()) {
    switch (AttributeId(names, a)) {
      case XMLNAME_ID: id = Decimal(a); break;
      case XMLNAME_TABLE_ID: table = Decimal(a); break;
      case XMLNAME_PARENT_LINK: parent = Bool(a); break;
      case XMLNAME_LINK_ANY: any = Bool(a); break;
      default: break;
    }
  }
  link.Set(id, table, fieldId, parent, any);
}

}  // namespace

std::string XMLProjectErrorLine(std::string_view what, std::string_view source, long line) {
  std::string text = "Error reading project file. ";
  text += what;
  text += " [";
  text += source;
  text += ", line " + std::to_string(line) + "]";
  return text;
}

TXMLProjectWalk::TXMLProjectWalk(TXMLReadState& state, const TXMLDocument& document, const std::string& source)
    : s_(state), document_(document), source_(source), said_(document.Said()) {}

void TXMLProjectWalk::Fail(const TNode* node, const char* format, ...) {
  s_.failed = true;
  // Past its few lines, a kind of fault is counted before it is worded.
  const TLogKind kind{__FILE__, 0, format};
  if (!Log::Admits(LOG_ERROR, kind)) return;
  char message[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof(message), format, args);
  va_end(args);
  Log::WriteAdmitted(LOG_ERROR, kind, __func__, XMLProjectErrorLine(message, source_, LineOf(node)));
}

void TXMLProjectWalk::PassOver(const TNode* node, const char* what, std::string_view name) {
  if (said_.said.contains(name)) return;
  static constexpr char kFormat[] = "Reading project file. Unknown %s %s passed over. [%s, line %d]";
  const TLogKind kind{__FILE__, 0, kFormat};
  if (!Log::Admits(LOG_WARNING, kind)) return;
  said_.said.emplace(name);
  char message[1024];
  std::snprintf(message, sizeof(message), kFormat, what, LoggableText(name).c_str(), source_.c_str(), LineOf(node));
  Log::WriteAdmitted(LOG_WARNING, kind, __func__, message);
}

int TXMLProjectWalk::LineOf(const TNode* node) const {
  if (!node) return 0;
  return static_cast<int>(document_.LineOf(node->type() == rapidxml::node_element ? node->name() : node->value()));
}

int TXMLProjectWalk::NodeId(const TNode* node) const {
  if (node->type() != rapidxml::node_element) return -1;
  const std::string_view name(node->name(), node->name_size());
  int id = names_.Find(name);
  if (id == -1 && s_.savegame) id = OlderSavegameName(name);
  return id;
}

void TXMLProjectWalk::ParseNodes(TNode* node, int depth) {
  if (s_.skip) return;
  if (depth > kMaxDepth) {
    Fail(node, "Elements nested too deeply.");
    return;
  }
  for (; node; node = node->next_sibling()) {
    if (node->type() != rapidxml::node_element) {
      Fail(node, "Found text where an element stands: %s.",
           LoggableText({node->value(), std::min(node->value_size(), kTextShown)}).c_str());
      if (s_.tolerant) continue;
      return;
    }
    const int id = NodeId(node);
    if (id == -1) {
      Fail(node, "Found unknown tag: %s.", NameOf(node).c_str());
      // A tolerant read passes over the element with its content.
      if (s_.tolerant) continue;
      return;
    }
    if (s_.state == 2 && (id == kGameElement || id == XMLNAME_CLIPBOARD)) s_.state = 1;
    if (!Start(node, id)) return;
    if (TNode* child = node->first_node()) ParseNodes(child, depth + 1);
    End(node, id);
  }
}

void TXMLProjectWalk::SendProgress(int tableId) {
  if (!s_.progressHandler) return;
  LoadSaveProgressEvent event("ProgressLoad%s", tableId, true);
  s_.progressHandler->ProcessEvent(event);
}

bool TXMLProjectWalk::Start(TNode* node, int id) {
  switch (s_.state) {
    case 0: return StartRoot(node, id);
    case 1: StartGameObject(node, id); return true;
    case 2: StartTable(node, id); return true;
    case 3: StartObject(node, id); return true;
    case 4: StartField(node, id); return true;
    case 5:
      if (id == XMLNAME_POSITION) {
        if (s_.currentSprite) s_.currentSprite->SetPosition(ReadPoint(names_, node, 0), -1.0f);
      } else if (id != XMLNAME_CUTTING && id != XMLNAME_TRANSPARENT) {
        Fail(node, "Failed to read sprite. Expected tag %s but found %s.", TXMLNames::GetXMLNameUtf8(XMLNAME_POSITION),
             NameOf(node).c_str());
      }
      return true;
    default: Fail(node, "Invalid parser state."); return true;
  }
}

bool TXMLProjectWalk::StartRoot(TNode* node, int id) {
  if (id != s_.rootId) {
    Fail(node, "Expected tag %s but found %s", TXMLNames::GetXMLNameUtf8(s_.rootId), NameOf(node).c_str());
    s_.fatal = true;
    return false;
  }
  int version = -1, projectType = -1, revision = -1;
  bool hasVersion = false;
  for (const TAttribute* a = node->first_attribute(); a; a = a->next_attribute()) {
    switch (AttributeId(names_, a)) {
      case XMLNAME_VERSION: version = Decimal(a), hasVersion = true; break;
      case XMLNAME_PROJECT_TYPE: projectType = Decimal(a); break;
      case XMLNAME_REVISION: revision = Decimal(a); break;
      default: break;
    }
  }
  if (!hasVersion) {
    Fail(node, "Missing file version.");
    s_.fatal = true;
    return false;
  }
  // A savegame is loaded over the running game, so one that the version
  // update cannot bring up to date is refused before its first value (a
  // project is refused by the update, after a load that replaced it anyway).
  if (s_.savegame && version < kOldestUpdatableVersion) {
    Fail(node, "%s", kOlderFormatRefusal);
    s_.fatal = true;
    return false;
  }
  TKestrovane& registry = *s_.registry;
  if (s_.warnNewerFormat) WarnIfNewerFormat(version, registry.GetFormatVersion(), source_);
  if (s_.storedVersion) *s_.storedVersion = version;
  if (version != registry.GetFormatVersion()) {
    registry.BuildSchemas(version);
    if (TKestrovaneObject* game = registry.GetGameObjectPtr(); game && game->GetDataGroup())
      game->GetDataGroup()->AllocateObsoleteBlock();
    if (s_.savegame) registry.AllocateObsoleteBlocks();
  }
  if (!s_.savegame) {
    registry.SetProjectType(projectType);
    registry.SetRevision(revision);
  }
  s_.state = 2;
  return true;
}

void TXMLProjectWalk::ReadFieldAttributes(TNode* node) {
  TDataGroup* data = s_.object->GetDataGroup();
  for (const TAttribute* a = node->first_attribute(); a; a = a->next_attribute()) {
    const int id = AttributeId(names_, a);
    if (id == XMLNAME_NAME || id == XMLNAME_ID || id == XMLNAME_ORDER || id == XMLNAME_LAST_MODIFIED) continue;
    if (id < 0 || !s_.typeGroup->Declares(id)) {
      PassOver(node, "attribute", std::string_view(a->name(), a->name_size()));
      continue;
    }
    const TFieldDescriptor& field = s_.typeGroup->GetTypeData(id);
    const int kind = field.GetKind();
    if (kind < eKindBool || kind > eKindFloat || !IsReadHere(field)) continue;
    if (void* slot = data->GetValueAddress(field)) ParseValueAttribute(a->value(), a->value() + a->value_size(), kind, slot);
  }
}

void TXMLProjectWalk::StartGameObject(TNode* node, int id) {
  SendProgress(-1);
  TKestrovane& registry = *s_.registry;
  s_.typeGroup = registry.GetGameTypeGroup();
  s_.object = registry.GetGameObjectPtr();
  s_.linkHolder = kGameObjectId;
  if (s_.linkCheck) s_.linkCheck->NameObject(kGameObjectId);
  if (!s_.typeGroup || !s_.object || !s_.object->GetDataGroup()) {
    Fail(node, "Could not find type group for game object.");
    s_.object = nullptr;
  } else {
    int stamp = -1;
    for (const TAttribute* a = node->first_attribute(); a; a = a->next_attribute())
      if (AttributeId(names_, a) == XMLNAME_LAST_MODIFIED) stamp = Decimal(a);
    ReadFieldAttributes(node);
    if (s_.mode != 1) {
      s_.object->GetDataGroup()->SetIdentity(1, 1, stamp, TUtf8String());
      if (!s_.savegame) s_.typeGroup->RunCheckCallback(s_.object);
    }
  }
  s_.objectElementId = id;
  s_.state = 4;
}

void TXMLProjectWalk::StartTable(TNode* node, int id) {
  TKestrovane& registry = *s_.registry;
  const int tableId = registry.GetTableIdentifierByDescription(id, true);
  SendProgress(tableId);
  ++s_.tableCounter;
  s_.tableElementId = id;
  s_.state = 3;
  if (LoadModeSkipsTable(s_.mode, tableId)) {
    s_.skip = true;
    return;
  }
  // A table that cannot be read is passed over with its objects, so they are
  // not taken for tables.
  s_.skip = true;
  TTable* table = nullptr;
  if (!registry.GetTable(tableId, &table)) {
    Fail(node, "Failed to get table %s (identifier %d).", NameOf(node).c_str(), tableId);
    return;
  }
  int foundId = -2, versionedId = -1;
  for (const TAttribute* a = node->first_attribute(); a; a = a->next_attribute()) {
    const int attributeId = AttributeId(names_, a);
    if (attributeId == XMLNAME_TABLE_ID) foundId = Decimal(a);
    else if (attributeId == XMLNAME_VERSIONED_ID) versionedId = Decimal(a);
  }
  if (foundId != tableId) {
    Fail(node, "Table %s has invalid identifier. Expected identifier %d but found %d", NameOf(node).c_str(), tableId,
         foundId);
    return;
  }
  if (!s_.savegame) table->SetVersionedId(versionedId);
  if (!table->GetTypeGroup()) {
    Fail(node, "Could not find type group for table %s", NameOf(node).c_str());
    return;
  }
  // A savegame holds no project table; one named in it is passed over.
  if (s_.savegame && !SavegameHoldsGroup(*table->GetTypeGroup())) return;
  s_.table = table;
  s_.typeGroup = table->GetTypeGroup();
  s_.skip = false;
}

bool TXMLProjectWalk::IsReadHere(const TFieldDescriptor& field) const {
  return !s_.savegame || SavegameCarriesField(field);
}

void TXMLProjectWalk::StartObject(TNode* node, int id) {
  s_.objectElementId = id;
  s_.state = 4;
  s_.object = nullptr;
  TUtf8String name;
  int objectId = -1, order = -1, stamp = -1, found = 0;
  for (const TAttribute* a = node->first_attribute(); a && found < 4; a = a->next_attribute()) {
    switch (AttributeId(names_, a)) {
      case XMLNAME_NAME: name.AssignRange(a->value(), a->value() + a->value_size()), ++found; break;
      case XMLNAME_ID: objectId = Wrap24(Decimal(a)), ++found; break;
      case XMLNAME_ORDER: order = Decimal(a), ++found; break;
      case XMLNAME_LAST_MODIFIED: stamp = Decimal(a), ++found; break;
      default: break;
    }
  }
  TTable* table = s_.table;
  if (!table) return;  // a table that could not be read is skipped whole
  s_.linkHolder = TObjectId(objectId, table->GetTableId());
  if (s_.linkCheck) {
    // The load makes the objects of savegame state, and sets those of the
    // running game it finds or makes those it lacks.
    if (table->IsSavegameOnly())
      s_.linkCheck->NameObject(s_.linkHolder);
    else
      s_.linkCheck->NameObjectOfProjectTable(s_.linkHolder,
                                             TKestrovaneObject::LoadCost(table->GetTypeGroup()->GetBlockSize()));
  }
  if (!s_.savegame || table->IsSavegameOnly()) {
    // The id -1 marks an object that is none: made, it would stay in its
    // table as one that no read takes and every save writes again. A
    // savegame's writer writes none, so a savegame holding one is refused;
    // a damaged project loads without it, its fields passed over with it.
    if (objectId == -1) {
      const char* tableName = TXMLNames::GetXMLNameUtf8(s_.tableElementId);
      if (s_.savegame)
        Fail(node, "An object of table %s has no id.", tableName);
      else
        LOG_WARN("Reading project file. An object of table %s has no id and is passed over. [%s, line %d]", tableName,
                 source_.c_str(), LineOf(node));
      return;
    }
    // Tables are kept sorted by id and readers append, so an object that
    // does not come after the last one would be misplaced.
    const auto& objects = table->GetObjectPointers();
    if (!objects.empty() && objects.back()->GetObjectId().GetObjectId() >= objectId) {
      Fail(node, "Object %d of table %s is out of order or duplicated.", objectId,
           TXMLNames::GetXMLNameUtf8(s_.tableElementId));
      return;
    }
    // A savegame's judging walk reads the links it judges without an object
    // to set them in; the state's objects, built, would be held with the
    // running game's, the text and the tree.
    if (s_.linkCheck) return;
    s_.object = table->CreateEmptyObject();
    s_.object->GetDataGroup()->SetIdentity(objectId, order, stamp, std::move(name));
  } else {
    s_.object = s_.registry->GetObjectByRef(TObjectId(objectId, table->GetTableId()));
    if (!s_.object && s_.makesLackingObjects && objectId != -1 &&
        (s_.object = table->CreateObjectWithId(objectId, order)))
      s_.object->GetDataGroup()->SetIdentity(objectId, order, stamp, std::move(name));
  }
  if (s_.object) ReadFieldAttributes(node);
}

void TXMLProjectWalk::StartField(TNode* node, int id) {
  if (s_.fieldElementId != -1) {
    // An item, or an element inside one: each is taken alike, so what a
    // savegame's check judges is what its load sets.
    if (IsListKind(s_.fieldKind)) StartItem(node, id);
    return;
  }
  s_.fieldElementId = id;
  s_.fieldAddress = nullptr;
  s_.fieldKind = -1;
  if (!s_.typeGroup || !s_.typeGroup->Declares(id)) {
    // Its content is passed over with it.
    if (s_.object) PassOver(node, "field", std::string_view(node->name(), node->name_size()));
    return;
  }
  const TFieldDescriptor& field = s_.typeGroup->GetTypeData(id);
  if (!IsReadHere(field)) return;
  const int kind = field.GetKind();
  const bool judged = s_.linkCheck && (kind == eKindLink || kind == eKindLinks);
  if (s_.object) s_.fieldAddress = s_.object->GetDataGroup()->GetValueAddress(field);
  // A savegame's trial walk holds none of the running game's objects, whose
  // links it reads all the same, for the judge.
  s_.fieldKind = s_.fieldAddress || judged ? kind : -1;
  switch (s_.fieldKind) {
    case eKindPoint: SlotAs<TPoint>(s_.fieldAddress) = ReadPoint(names_, node, -1); break;
    case eKindRect: SlotAs<TRect>(s_.fieldAddress) = ReadRect(names_, node); break;
    case eKindSprite: {
      TSprite sprite;
      ReadSpriteAttributes(names_, node, sprite);
      TSprite& target = SlotAs<TSprite>(s_.fieldAddress);
      target.CopyFrom(sprite);
      s_.currentSprite = &target;
      s_.spriteElementId = id;
      s_.state = 5;
      break;
    }
    case eKindLink: SetSingleLink(node); break;
    case eKindVRect: s_.rects.clear(); break;
    case eKindVSprite: s_.sprites.clear(); break;
    case eKindVPoint: s_.points.clear(); break;
    case eKindVString:
    case eKindVPath: s_.strings.clear(); break;
    case eKindVInt: s_.ints.clear(); break;
    case eKindVFloat: s_.floats.clear(); break;
    case eKindLinks:
      s_.links.clear();
      if (s_.linkCheck) s_.linkCheck->StartValue(s_.linkHolder, field);
      s_.linkRefused = false;
      break;
    case eKindVText: s_.texts.clear(); break;
    default: break;
  }
}

// The link the walk sets into the open link field, judged for a savegame's
// check as it is set.
void TXMLProjectWalk::JudgeSingleLink(TNode* node, const TLink& link) {
  if (!s_.linkCheck) return;
  const TFieldDescriptor& field = s_.typeGroup->GetTypeData(s_.fieldElementId);
  const std::string problem = s_.linkCheck->Judge(s_.linkHolder, field, {&link, 1}, static_cast<uint32_t>(LineOf(node)));
  if (!problem.empty()) Fail(node, "%s.", problem.c_str());
}

// A link of the open links field, judged as it is read, so that the check
// never holds the list; its first problem is the value's.
void TXMLProjectWalk::JudgeListLink(TNode* node, const TLink& link) {
  if (!s_.linkCheck || s_.linkRefused) return;
  const std::string problem = s_.linkCheck->JudgeLink(link, static_cast<uint32_t>(LineOf(node)));
  if (problem.empty()) return;
  s_.linkRefused = true;
  Fail(node, "%s.", problem.c_str());
}

// Every item starts from the empty element, so an attribute an item lacks
// never carries over from the item before.
void TXMLProjectWalk::StartItem(TNode* node, int id) {
  auto find = [this, node](int wanted) -> const TAttribute* {
    for (const TAttribute* a = node->first_attribute(); a; a = a->next_attribute())
      if (AttributeId(names_, a) == wanted) return a;
    return nullptr;
  };
  switch (s_.fieldKind) {
    case eKindVRect: s_.rects.push_back(ReadRect(names_, node)); break;
    case eKindVPoint: s_.points.push_back(ReadPoint(names_, node, -1)); break;
    case eKindVInt:
      if (const TAttribute* a = find(XMLNAME_INT)) s_.ints.push_back(Decimal(a));
      break;
    case eKindVFloat:
      if (const TAttribute* a = find(XMLNAME_FLOAT))
        s_.floats.push_back(ParseXMLFloat(a->value(), a->value() + a->value_size()));
      break;
    case eKindVString:
      if (const TAttribute* a = find(XMLNAME_TEXT_ITEM)) s_.strings.emplace_back(a->value(), a->value() + a->value_size());
      break;
    case eKindVPath:
      if (const TAttribute* a = find(XMLNAME_PATH)) AssignPath(s_.strings.emplace_back(), a);
      break;
    case eKindVText: {
      TTextEntry& entry = s_.texts.emplace_back();
      for (const TAttribute* a = node->first_attribute(); a; a = a->next_attribute()) {
        switch (AttributeId(names_, a)) {
          case XMLNAME_TEXT: entry.text.AssignRange(a->value(), a->value() + a->value_size()); break;
          case XMLNAME_PATH: entry.path.AssignRange(a->value(), a->value() + a->value_size()); break;
          case XMLNAME_INT: entry.language = Decimal(a); break;
          default: break;
        }
      }
      break;
    }
    case eKindVSprite: {
      TSprite& sprite = s_.sprites.emplace_back();
      ReadSpriteAttributes(names_, node, sprite);
      s_.currentSprite = &sprite;
      s_.spriteElementId = id;
      s_.state = 5;
      break;
    }
    case eKindLinks: {
      TLink link;
      ReadLink(names_, node, link, s_.fieldElementId);
      JudgeListLink(node, link);
      // The judging walk sets no object: it keeps nothing of the list.
      if (s_.fieldAddress) s_.links.push_back(link);
      break;
    }
    default: break;
  }
}

// The full load reads the game object a second time; its links were
// registered by the pre-load and must not be counted twice.
bool TXMLProjectWalk::GameObjectReadAgain() const { return s_.mode == 1 && s_.table == nullptr; }

void TXMLProjectWalk::ForgetLink(const TLink& link) {
  if (!GameObjectReadAgain()) s_.registry->ForgetReadLink(s_.object->GetObjectId(), link);
}

void TXMLProjectWalk::RegisterLink(const TLink& link) {
  if (!GameObjectReadAgain()) s_.registry->RecordReadLink(s_.object->GetObjectId(), link);
}

void TXMLProjectWalk::SetSingleLink(TNode* node) {
  TLink read;
  ReadLink(names_, node, read, s_.fieldElementId);
  JudgeSingleLink(node, read);
  if (!s_.fieldAddress) return;
  TLink& link = SlotAs<TLink>(s_.fieldAddress);
  // A file may name the field twice: the value read over leaves its record
  // with it, or the record would outlive the object it names.
  ForgetLink(link);
  link = read;
  if (!link.IsAny()) RegisterLink(link);
}

// The collected items replace the list, and the records of the links it
// held go with them: a savegame read over a loaded project does not add to
// what the project held, nor a file that names the field twice to what it
// named first.
void TXMLProjectWalk::FinishList(TNode* node) {
  void* slot = s_.fieldAddress;
  if (!slot) return;
  // Lists of plain records are copied with one exact allocation; lists that
  // own texts are handed over whole, which spares a copy of every text.
  switch (s_.fieldKind) {
    case eKindVRect: SlotAs<TVRect>(slot).assign(s_.rects.begin(), s_.rects.end()); break;
    case eKindVSprite: SlotAs<TVSprite>(slot).swap(s_.sprites); break;
    case eKindVPoint: SlotAs<TVPoint>(slot).assign(s_.points.begin(), s_.points.end()); break;
    case eKindVString:
    case eKindVPath: SlotAs<TVString>(slot).swap(s_.strings); break;
    case eKindVInt: SlotAs<TVInt>(slot).assign(s_.ints.begin(), s_.ints.end()); break;
    case eKindVFloat: SlotAs<TVFloat>(slot).assign(s_.floats.begin(), s_.floats.end()); break;
    case eKindVText: SlotAs<TVText>(slot).swap(s_.texts); break;
    case eKindLinks: {
      TLinks& links = SlotAs<TLinks>(slot);
      for (const TLink& link : links) ForgetLink(link);
      links.assign(s_.links.begin(), s_.links.end());
      for (const TLink& link : links) RegisterLink(link);
      break;
    }
    default: break;
  }
}

void TXMLProjectWalk::End(TNode* node, int id) {
  switch (s_.state) {
    case 3:
      if (id == s_.tableElementId && s_.objectElementId == -1) {
        s_.state = 2;
        s_.skip = false;
        s_.table = nullptr;
        s_.typeGroup = nullptr;
        s_.tableElementId = -1;
      } else if (!s_.skip) {
        const int expected = s_.objectElementId == -1 ? s_.tableElementId : s_.objectElementId;
        Fail(node, "Found invalid end tag. Excepted %s (id: %d) but found %s (id: %d).",
             TXMLNames::GetXMLNameUtf8(expected), expected, NameOf(node).c_str(), id);
      }
      break;
    case 4:
      if (id == s_.fieldElementId) {
        if (IsListKind(s_.fieldKind)) FinishList(node);
        s_.fieldElementId = -1;
        s_.fieldAddress = nullptr;
        s_.fieldKind = -1;
      } else if (id == s_.objectElementId && s_.fieldElementId == -1) {
        const bool gameObject = s_.table == nullptr;
        if (s_.object && !gameObject) {
          if (!s_.savegame) s_.typeGroup->RunCheckCallback(s_.object);
          s_.table->RaiseNextId(s_.object->GetObjectId().GetObjectId());
        }
        s_.object = nullptr;
        s_.objectElementId = -1;
        if (gameObject) {
          s_.state = 2;
          s_.skip = false;
          s_.typeGroup = nullptr;
        } else {
          s_.state = 3;
        }
      }
      break;
    case 5:
      if (id == s_.spriteElementId) {
        s_.currentSprite = nullptr;
        s_.state = 4;
        if (s_.spriteElementId == s_.fieldElementId && !IsListKind(s_.fieldKind)) {
          s_.fieldElementId = -1;
          s_.fieldAddress = nullptr;
          s_.fieldKind = -1;
        }
        s_.spriteElementId = -1;
      } else if (id != XMLNAME_POSITION && id != XMLNAME_CUTTING && id != XMLNAME_TRANSPARENT && !s_.skip) {
        Fail(node, "Found invalid end tag. Excepted %s (id: %d) or %s (id: %d) but found %s (id: %d).",
             TXMLNames::GetXMLNameUtf8(XMLNAME_POSITION), XMLNAME_POSITION,
             TXMLNames::GetXMLNameUtf8(s_.fieldElementId), s_.fieldElementId, NameOf(node).c_str(), id);
      }
      break;
    default: break;
  }
}
