// Schema of the Characters table. Its fields, callbacks and accessor are declared
// here as the table is filled in; until then the table is registered with an
// empty field list so that projects keep their table order and names.
#include "kstables/schemas.h"

TTypeGroup& GetCharacterTypeGroup() {
  static TTypeGroup group(xmlname::Character, eCharacters, eBoth, -1, -1, -1, -1);
  return group;
}

void BuildCharacterTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetCharacterTypeGroup(), requestedVersion, currentVersion, {});
}
