// Names of the value kinds for log messages.
#include "datastruct/valuekind.h"

const char* ValueKindName(int kind) {
  static constexpr const char* kNames[kValueKindCount] = {
      "bool",  "int",   "string", "path",  "float", "none",   "VRect", "VSprite", "VPoint", "VString",
      "VInt",  "VPath", "VFloat", "point", "rect",  "sprite", "link",  "links",   "VText",
  };
  return IsValueKind(kind) ? kNames[kind] : "none";
}
