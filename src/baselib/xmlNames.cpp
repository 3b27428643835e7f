// The registry's storage: names by position (id - 1) and a map from text to
// the first id registered with it. Names live in a deque so that the texts the
// map views and the pointers handed to the writer never move.
#include "baselib/xmlNames.h"

#include <cstring>
#include <deque>
#include <unordered_map>

#include "baselib/log.h"

namespace {

// Registration order of the base names is their id (position + 1).
constexpr const char* kBaseNames[] = {
    "x",           "y",           "top",         "left",          "bottom",
    "right",       "path",        "position",    "cutting",       "transparent",
    "areaInFront", "name",        "id",          "order",         "Link",
    "Links",       "version",     "newId",       "tableId",       "field",
    "parentLink",  "rect",        "motiv",       "point",         "string",
    "text",        "int",         "standing",    "sprite",        "spritepart",
    "spriteparts", "pause",       "SaveGame",    "float",         "SavedObject",
    "LinkAny",     "Clipboard",   "ClipboardObjects", "type",     "Structures",
    "Structure",   "Attribute",   "Field",       "value",         "ValidLinks",
    "tablecount",  "ObjFilter",   "ObjFilterPair", "ObjFilterArray", "Transparency",
    "TranspColor", "versionedId", "projectType", "revision",      "lastModified",
    "ClipboardParentTable", "ClipboardParentField", "Text",
};
static_assert(std::size(kBaseNames) == XMLNAME_LAST_BASE);

constexpr const char* kUnusedName = "DSunused";

struct TXMLNameRegistry {
  std::deque<std::string> names;                   // position id - 1
  std::unordered_map<std::string_view, int> ids;   // views into names
  bool registered = false;
};

TXMLNameRegistry& Registry() {
  static TXMLNameRegistry registry;
  return registry;
}

const std::string& EmptyName() {
  static const std::string empty;
  return empty;
}

}  // namespace

bool TXMLNames::AddXMLName(std::string_view name, int id) {
  TXMLNameRegistry& registry = Registry();
  if (id != static_cast<int>(registry.names.size()) + 1) {
    LOG_FATAL_MSG("AddXMLName failed: %.*s", static_cast<int>(name.size()), name.data());
    return false;  // not reached: a fatal record ends the program
  }
  const std::string& stored = registry.names.emplace_back(name);
  registry.ids.try_emplace(std::string_view(stored), id);  // first id wins
  return true;
}

void TXMLNames::RegisterNames() {
  TXMLNameRegistry& registry = Registry();
  if (registry.registered) return;
  registry.registered = true;
  int id = 1;
  for (const char* name : kBaseNames) AddXMLName(name, id++);
  for (; id < XMLNAME_FIRST_GAME; ++id) AddXMLName(kUnusedName, id);
}

int TXMLNames::GetXMLId(std::string_view name) {
  const auto& ids = Registry().ids;
  auto found = ids.find(name);
  return found == ids.end() ? -1 : found->second;
}

int TXMLNames::GetXMLIdUtf8(const char* name) {
  if (name == nullptr) return -1;
  return GetXMLId(std::string_view(name, std::strlen(name)));
}

const std::string& TXMLNames::GetXMLName(int id) {
  const auto& names = Registry().names;
  if (id < 1 || id > static_cast<int>(names.size())) return EmptyName();
  return names[static_cast<size_t>(id - 1)];
}

const char* TXMLNames::GetXMLNameUtf8(int id) { return GetXMLName(id).c_str(); }

int TXMLNames::Count() { return static_cast<int>(Registry().names.size()); }

void TXMLNames::Clear() {
  TXMLNameRegistry& registry = Registry();
  registry.ids.clear();  // views first, then the texts they point into
  registry.names.clear();
}
