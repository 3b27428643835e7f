// Schema of the DialogParts table. Its fields, callbacks and accessor are declared
// here as the table is filled in; until then the table is registered with an
// empty field list so that projects keep their table order and names.
#include "kstables/schemas.h"

TTypeGroup& GetDialogPartTypeGroup() {
  static TTypeGroup group(xmlname::DialogPart, eDialogParts, eBoth, -1, -1, -1, -1);
  return group;
}

void BuildDialogPartTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetDialogPartTypeGroup(), requestedVersion, currentVersion, {});
}
