// Object paths: resolution, the path writer and the schema look-ups.
#include "kscommon/scripting/objAccess.h"

#include <climits>
#include <vector>

#include "baselib/log.h"
#include "baselib/xmlNames.h"
#include "datastruct/kestrovane.h"
#include "datastruct/parentWalk.h"
#include "datastruct/typegrp.h"
#include "kstables/gameTables.h"
#include "kstables/schemas.h"

namespace {

// The project every path and id lookup here runs against; while it is null, FindObjectByName
// fails, GetObjectPath answers an empty text and an id text finds nothing.
TKestrovane* pathProject = nullptr;

// Where a table name or a field name ends.
size_t NameEnd(std::string_view text, size_t from) {
  // In "Units[Tank].weapon", NameEnd from 0 answers 5 (the "["), and from 13 answers the text's
  // size.
  size_t end = text.find_first_of("[.", from);
  return end == std::string_view::npos ? text.size() : end;
}

// Reads a signed decimal at pos like "%d" does, held inside the int range;
// false (number untouched) when no digits follow.
bool ReadNumber(std::string_view text, size_t& pos, int& number) {
  // A sign with no digits after it also answers false and leaves pos where it was.
  size_t at = pos;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  size_t digitsStart = at;
  long long value = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    // Digits stop being added once the value passes INT_MAX, so a long run of digits cannot
    // overflow the long long; "-99999999999" ends clamped to INT_MIN.
    if (value <= INT_MAX) value = value * 10 + (text[at] - '0');
    ++at;
  }
  if (at == digitsStart) return false;
  if (negative) value = -value;
  number = static_cast<int>(value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : value);
  pos = at;
  return true;
}


// The name from the "[" at `open` to the next "]"; `after` is then the
// position past the "]". False when no "]" follows.
bool BracketName(std::string_view text, size_t open, std::string& name, size_t& after) {
  // Only "]" ends the name, so it may hold "." or "["; "[]" gives an empty name.
  size_t close = text.find(']', open + 1);
  if (close == std::string_view::npos) return false;
  name.assign(text.substr(open + 1, close - open - 1));
  after = close + 1;
  return true;
}

}  // namespace

// Only the parentheses are checked: "(x)" counts as an id text, and parsing it then leaves both
// numbers as they were.
bool IsObjectIdText(std::string_view text) { return !text.empty() && text.front() == '(' && text.back() == ')'; }

// Reading starts past the "("; "(3,17)" gives 3 and 17, while "(5)" sets tableId alone and leaves
// objectId untouched.
void ReadObjectIdText(std::string_view text, int& tableId, int& objectId) {
  size_t pos = 1;
  if (!ReadNumber(text, pos, tableId)) return;
  if (pos >= text.size() || text[pos] != ',') return;
  ++pos;
  ReadNumber(text, pos, objectId);
}

void SetObjectPathProject(TKestrovane* project) { pathProject = project; }
TKestrovane* GetObjectPathProject() { return pathProject; }

// An empty text finds nothing, and a text that is no id text is walked as a path.
bool FindObjectByPathOrId(std::string_view text, TObjectHandle& out, bool logWarnings) {
  if (text.empty()) return false;
  bool found = false;
  if (IsObjectIdText(text)) {
    int tableId = -1;
    int objectId = -1;
    ReadObjectIdText(text, tableId, objectId);
    // Both numbers still -1 (as in "(-1,-1)" or an unreadable id): the answer is true and out
    // stays as it was.
    if (tableId == -1 && objectId == -1) return true;
    if (tableId == -1 && pathProject) {
      out = pathProject->GetGameObject();
      return true;
    }
    found = pathProject && pathProject->GetObject(TObjectId(objectId, tableId), &out, logWarnings);
  } else {
    found = FindObjectByName(text, out, logWarnings);
  }
  // A path walk may have moved out partway before failing, so a failure always leaves it empty.
  if (!found) out.Reset();
  return found;
}

// The table name runs up to the first "[" or "."; its lookup answers -2 for no such table and -1
// for the game's own table, which has a single object and so takes no index.
bool FindObjectByName(std::string_view path, TObjectHandle& out, bool logWarnings) {
  if (!pathProject) return false;
  size_t tableEnd = NameEnd(path, 0);
  std::string tableName(path.substr(0, tableEnd));
  int tableId = pathProject->GetTableIdentifierByPluralName(tableName, false);
  if (tableId == -2) {
    LOG_ERR("Path must start with a valid table-name.");
    return false;
  }
  size_t rest = tableEnd;
  if (tableId == -1) {
    if (rest < path.size() && path[rest] == '[') {
      LOG_ERR("Table \"Game\" must not be indexed. There is only one game-object.");
      return false;
    }
    out = pathProject->GetGameObject();
  } else {
    if (rest >= path.size() || path[rest] != '[') {
      LOG_ERR("Table is missing \"index\". You must give an object-name or a number in square-brackets.");
      return false;
    }
    std::string objectName;
    if (!BracketName(path, rest, objectName, rest)) {
      LOG_ERR("Missing closing bracket.");
      return false;
    }
    if (!pathProject->FindObjectByName(objectName, tableId, &out)) {
      if (logWarnings)
        LOG_WARN("Can't find object \"%s\" in table \"%s\".", objectName.c_str(), tableName.c_str());
      return false;
    }
  }
  // An empty rest answers true with the object just found.
  return FindObjectByNameRelative(path.substr(rest), out, logWarnings);
}

// Each step is ".field" or ".field[name]", and its field is looked up in the schema of the current
// object's table: a link field is followed without an index, a links field needs a bracketed
// object name, and any other kind of field ends the walk.
bool FindObjectByNameRelative(std::string_view steps, TObjectHandle& inOut, bool logWarnings) {
  size_t pos = 0;
  while (pos < steps.size()) {
    if (steps[pos] != '.') {
      LOG_ERR("Expecting '.' before next field-name in path.");
      return false;
    }
    size_t nameEnd = NameEnd(steps, pos + 1);
    std::string fieldName(steps.substr(pos + 1, nameEnd - pos - 1));
    int fieldId = TXMLNames::GetXMLId(fieldName);
    // An empty handle stands where the game object's fields are looked up.
    int tableId = inOut.IsEmpty() ? kGameObjectTableId : inOut.GetObjectId().GetTableId();
    const TFieldDescriptor* field = FindFieldDescriptor(GetTypeGroupByTableId(tableId), fieldId);
    if (!field) {
      LOG_ERR("Unknown data-field \"%s\".", fieldName.c_str());
      return false;
    }
    bool indexed = nameEnd < steps.size() && steps[nameEnd] == '[';
    if (field->GetKind() == eKindLink) {
      if (indexed) {
        LOG_ERR("Field \"%s\" must not be indexed.", fieldName.c_str());
        return false;
      }
      inOut = inOut.GetLink(fieldId);
      pos = nameEnd;
    } else if (field->GetKind() == eKindLinks) {
      if (!indexed) {
        LOG_ERR("Field is missing \"index\". You must give an object-name or a number in square-brackets.");
        return false;
      }
      std::string objectName;
      // BracketName moves pos past the "]" itself, where the link branch sets pos to the name's
      // end.
      if (!BracketName(steps, nameEnd, objectName, pos)) {
        LOG_ERR("Missing closing bracket.");
        return false;
      }
      TObjectHandle found;
      if (!inOut.FindLinkedByName(objectName, fieldId, found)) {
        if (logWarnings)
          LOG_WARN("Can't find object \"%s\" in field \"%s\".", objectName.c_str(), fieldName.c_str());
        return false;
      }
      // inOut changes only once the named object is found, though steps before this one have
      // already moved it.
      inOut = std::move(found);
    } else {
      LOG_ERR("Field \"%s\" is not a link-field.", fieldName.c_str());
      return false;
    }
  }
  return true;
}

// The chain runs from the object out to its outermost ancestor short of the game, the game
// appended only when it was reached; without `full` it holds the object alone, which then starts
// the path as "Table[name]".
std::string GetObjectPath(const TObjectHandle& object, bool full) {
  if (object.IsNull() || !pathProject) return std::string();
  TObjectHandle game = pathProject->GetGameObject();
  std::vector<TObjectHandle> chain;
  TParentWalk walk(object);
  bool reachedGame = object == game;
  if (!reachedGame) {
    chain.push_back(object);
    while (full && walk.Up()) {
      if ((reachedGame = walk.Current() == game)) break;
      chain.push_back(walk.Current());
    }
  }
  if (reachedGame || chain.empty()) chain.push_back(game);

  const TObjectHandle& outermost = chain.back();
  int outerTable = outermost.GetObjectId().GetTableId();
  std::string path = pathProject->GetTableNamePlural(outerTable, false);
  if (!(outermost == game)) path += "[" + outermost.GetName().ToWx() + "]";
  // Walks from the second-to-last entry down to the object, writing ".field" for each and an index
  // only when the parent's field holds several links.
  for (size_t i = chain.size() - 1; i-- > 0;) {
    const TObjectHandle& step = chain[i];
    int parentField = step.GetParentField();
    int parentTable = chain[i + 1].GetObjectId().GetTableId();
    path += ".";
    path += TXMLNames::GetXMLName(parentField);
    if (GetFieldKindOfTable(parentTable, parentField) == eKindLinks) path += "[" + step.GetName().ToWx() + "]";
  }
  return path;
}

// The game's table is matched first; any other id is searched for among the game tables, and an
// unknown one answers null.
TTypeGroup* GetTypeGroupByTableId(int tableId) {
  if (tableId == kGameObjectTableId) return &GetGameTypeGroup();
  for (const TGameTable& table : GameTables())
    if (table.tableId == tableId) return &table.typeGroup();
  return nullptr;
}

// Only fields the group itself declares are found; a null group finds none.
const TFieldDescriptor* FindFieldDescriptor(const TTypeGroup* group, int fieldId) {
  return group && group->Declares(fieldId) ? &group->GetTypeData(fieldId) : nullptr;
}

int GetFieldKindOfTable(int tableId, int fieldId) {
  const TFieldDescriptor* field = FindFieldDescriptor(GetTypeGroupByTableId(tableId), fieldId);
  return field ? field->GetKind() : -1;
}

// The first character is skipped whatever it is; an empty text answers -1.
int GetFieldIdOfPrefixedName(std::string_view text) {
  if (text.empty()) return -1;
  return TXMLNames::GetXMLId(text.substr(1));
}

// Written as "(table,object)", e.g. "(3,17)", the form ReadObjectIdText reads back.
std::string TObjectIdToText(const TObjectId& id) {
  return "(" + std::to_string(id.GetTableId()) + "," + std::to_string(id.GetObjectId()) + ")";
}

std::string TObjectIdToText(const TObjectHandle& object) {
  // The "any object" handle is written as the script id kept for it, not as an id of its own.
  if (object.IsAny()) return TObjectIdToText(kAnyObjectScriptId);
  return TObjectIdToText(object.GetObjectId());
}
