// Schema of the AreaActions table. Its fields, callbacks and accessor are declared
// here as the table is filled in; until then the table is registered with an
// empty field list so that projects keep their table order and names.
#include "kstables/schemas.h"

TTypeGroup& GetAreaActionTypeGroup() {
  static TTypeGroup group(xmlname::AreaAction, eAreaActions, eProject, 120, -1, -1, -1);
  return group;
}

void BuildAreaActionTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetAreaActionTypeGroup(), requestedVersion, currentVersion, {});
}
