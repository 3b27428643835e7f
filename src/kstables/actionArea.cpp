// Schema of the ActionAreas table. Its fields, callbacks and accessor are declared
// here as the table is filled in; until then the table is registered with an
// empty field list so that projects keep their table order and names.
#include "kstables/schemas.h"

TTypeGroup& GetActionAreaTypeGroup() {
  static TTypeGroup group(xmlname::ActionArea, eActionAreas, eProject, 120, -1, -1, -1);
  return group;
}

void BuildActionAreaTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetActionAreaTypeGroup(), requestedVersion, currentVersion, {});
}
