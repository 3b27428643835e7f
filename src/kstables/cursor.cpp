// Schema of the Cursors table. Its fields, callbacks and accessor are declared
// here as the table is filled in; until then the table is registered with an
// empty field list so that projects keep their table order and names.
#include "kstables/schemas.h"

TTypeGroup& GetCursorTypeGroup() {
  static TTypeGroup group(xmlname::Cursor, eCursors, eProject, 15, -1, -1, -1);
  return group;
}

void BuildCursorTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetCursorTypeGroup(), requestedVersion, currentVersion, {});
}
