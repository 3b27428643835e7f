// The process-wide XML name registry: every element and attribute name of a
// project document is a small integer id, and a field's id is its XML name's
// id. The store registers the base names 1..58 and placeholders up to 99; the
// game project appends its own names from 100 on, once, at construction. The
// reader looks names up straight from the parser's UTF-8 buffer and the writer
// emits the stored UTF-8 texts, so neither builds a string per name.
#pragma once

#include <string>
#include <string_view>

// Ids of the base names, in registration order (1..58).
enum TXMLBaseName : int {
  XMLNAME_X = 1,
  XMLNAME_Y = 2,
  XMLNAME_TOP = 3,
  XMLNAME_LEFT = 4,
  XMLNAME_BOTTOM = 5,
  XMLNAME_RIGHT = 6,
  XMLNAME_PATH = 7,
  XMLNAME_POSITION = 8,
  XMLNAME_CUTTING = 9,
  XMLNAME_TRANSPARENT = 10,
  XMLNAME_AREA_IN_FRONT = 11,
  XMLNAME_NAME = 12,
  XMLNAME_ID = 13,
  XMLNAME_ORDER = 14,
  XMLNAME_LINK = 15,
  XMLNAME_LINKS = 16,
  XMLNAME_VERSION = 17,
  XMLNAME_NEW_ID = 18,
  XMLNAME_TABLE_ID = 19,
  XMLNAME_FIELD = 20,
  XMLNAME_PARENT_LINK = 21,
  XMLNAME_RECT = 22,
  XMLNAME_MOTIV = 23,
  XMLNAME_POINT = 24,
  XMLNAME_STRING = 25,
  XMLNAME_TEXT_ITEM = 26,  // "text": one item of a text list
  XMLNAME_INT = 27,
  XMLNAME_STANDING = 28,
  XMLNAME_SPRITE = 29,
  XMLNAME_SPRITEPART = 30,
  XMLNAME_SPRITEPARTS = 31,
  XMLNAME_PAUSE = 32,
  XMLNAME_SAVEGAME = 33,
  XMLNAME_FLOAT = 34,
  XMLNAME_SAVED_OBJECT = 35,
  XMLNAME_LINK_ANY = 36,
  XMLNAME_CLIPBOARD = 37,
  XMLNAME_CLIPBOARD_OBJECTS = 38,
  XMLNAME_TYPE = 39,
  XMLNAME_STRUCTURES = 40,
  XMLNAME_STRUCTURE = 41,
  XMLNAME_ATTRIBUTE = 42,
  XMLNAME_FIELD_ELEMENT = 43,  // "Field"
  XMLNAME_VALUE = 44,
  XMLNAME_VALID_LINKS = 45,
  XMLNAME_TABLECOUNT = 46,
  XMLNAME_OBJ_FILTER = 47,
  XMLNAME_OBJ_FILTER_PAIR = 48,
  XMLNAME_OBJ_FILTER_ARRAY = 49,
  XMLNAME_TRANSPARENCY = 50,
  XMLNAME_TRANSP_COLOR = 51,
  XMLNAME_VERSIONED_ID = 52,
  XMLNAME_PROJECT_TYPE = 53,
  XMLNAME_REVISION = 54,
  XMLNAME_LAST_MODIFIED = 55,
  XMLNAME_CLIPBOARD_PARENT_TABLE = 56,
  XMLNAME_CLIPBOARD_PARENT_FIELD = 57,
  XMLNAME_TEXT = 58,  // "Text": the text of a text entry
  XMLNAME_LAST_BASE = 58,
  XMLNAME_FIRST_UNUSED = 59,  // "DSunused" placeholders 59..99
  XMLNAME_FIRST_GAME = 100,   // the game project's names start here
};

// Names are UTF-8 texts (the program's strings are UTF-8 throughout).
class TXMLNames {
 public:
  TXMLNames() = delete;

  // Registers name under id, which must be the next free one (count + 1);
  // anything else means the code's fixed registration order is broken and
  // ends the program. A text registered again keeps its first id in lookups.
  static bool AddXMLName(std::string_view name, int id);
  // The base names and placeholders (1..99); later calls do nothing.
  static void RegisterNames();

  // Id of a name; -1 when unknown.
  static int GetXMLId(std::string_view name);
  static int GetXMLIdUtf8(const char* name);

  // Name of an id; empty ("" in UTF-8) outside 1..count.
  static const std::string& GetXMLName(int id);
  static const char* GetXMLNameUtf8(int id);

  static int Count();

  // Empties the registry (once, at shutdown); RegisterNames stays done.
  static void Clear();
};
